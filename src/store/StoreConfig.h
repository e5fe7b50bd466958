#pragma once
// Which store a program folder uses: the SQLite file data.db in the folder (the default,
// needing no set-up) or a PostgreSQL server shared by a team. An administrator sets up many
// computers by copying one settings file, so the choice lives in its section "数据库".
// Passwords never go into that file: libpq finds them itself (the password file ~/.pgpass,
// a service name of pg_service.conf given as the host, or PGPASSWORD).
#include <QString>
#include <functional>
#include <optional>

class SettingsFile;

struct StoreConfig {
    enum class Kind { Sqlite, Postgres };

    static constexpr int kDefaultPort = 5432;

    Kind kind = Kind::Sqlite;
    // Host name, address or socket folder; empty lets libpq choose (PGHOST, the local socket).
    QString host;
    int port = kDefaultPort;
    // Empty lets libpq choose (PGDATABASE, else the user's name).
    QString databaseName;
    QString user;
    // One of libpq's sslmode words.
    QString sslMode = QStringLiteral("prefer");

    bool isServer() const { return kind == Kind::Postgres; }

    // The settings of the file; absent or unknown values give the defaults.
    static StoreConfig read(const SettingsFile& settings);
    // Writes every key. False with settings.lastError() when the file cannot be written.
    bool write(SettingsFile& settings) const;

    // The store of a program folder: its settings file's choice, or what a resolver set with
    // setResolver() says about the folder.
    static StoreConfig ofFolder(const QString& programFolder);

    // Lets tests and benchmarks put every program folder of the process on a server (each
    // folder its own database) without a settings file; an empty function removes it. The
    // resolver returns nullopt for folders it leaves to their settings file.
    using Resolver = std::function<std::optional<StoreConfig>(const QString& programFolder)>;
    static void setResolver(Resolver resolver);

    // "PostgreSQL 服务器 host:port 上的数据库 name", naming the server for messages.
    QString serverText() const;

    // libpq's sslmode words.
    static const QStringList& sslModes();
};

namespace StoreSettings {
inline const QString kSection = QStringLiteral("数据库");
inline const QString kKind = QStringLiteral("类型");
inline const QString kHost = QStringLiteral("主机");
inline const QString kPort = QStringLiteral("端口");
inline const QString kDatabase = QStringLiteral("数据库名");
inline const QString kUser = QStringLiteral("用户");
inline const QString kSsl = QStringLiteral("加密");
inline const QString kSqlite = QStringLiteral("SQLite");
inline const QString kPostgres = QStringLiteral("PostgreSQL");
// The settings file in a program folder.
inline const QString kFileName = QStringLiteral("系统配置.ini");
} // namespace StoreSettings
