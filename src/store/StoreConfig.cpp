/*
 * Reads and writes a program folder's choice of store in one section of a settings file. A
 * process-wide resolver can override that choice for a folder before the file is read. The mutex
 * and the resolver are function-local statics, so they are built on first use whatever the order
 * of static initialisation.
 */
#include "store/StoreConfig.h"

#include "common/SettingsFile.h"

#include <QDir>
#include <QStringList>
#include <mutex>

namespace {

std::mutex& resolverMutex() {
    static std::mutex m;
    return m;
}

StoreConfig::Resolver& resolverSlot() {
    static StoreConfig::Resolver r;
    return r;
}

} // namespace

// read() lowercases the stored word before matching it against this list, so "Require" is accepted
// as "require".
const QStringList& StoreConfig::sslModes() {
    static const QStringList modes{"disable", "allow",     "prefer",
                                   "require", "verify-ca", "verify-full"};
    return modes;
}

StoreConfig StoreConfig::read(const SettingsFile& settings) {
    using namespace StoreSettings;
    StoreConfig c;
    const QString kind = settings.readString(kSection, kKind);
    // Anything but "PostgreSQL", in any letter case, keeps SQLite, and that includes an empty or
    // missing value.
    if (kind.compare(kPostgres, Qt::CaseInsensitive) == 0)
        c.kind = Kind::Postgres;
    c.host = settings.readString(kSection, kHost);
    bool ok = false;
    const int port = settings.readString(kSection, kPort).toInt(&ok);
    // A value that is not a number, or lies outside 1..65535, keeps kDefaultPort, so "70000" gives
    // 5432.
    if (ok && port > 0 && port < 65536)
        c.port = port;
    c.databaseName = settings.readString(kSection, kDatabase);
    c.user = settings.readString(kSection, kUser);
    const QString ssl = settings.readString(kSection, kSsl).toLower();
    if (sslModes().contains(ssl))
        c.sslMode = ssl;
    return c;
}

bool StoreConfig::write(SettingsFile& settings) const {
    using namespace StoreSettings;
    const QList<QPair<QString, QString>> entries{
        {kKind, isServer() ? kPostgres : kSqlite},
        {kHost, host},
        {kPort, QString::number(port)},
        {kDatabase, databaseName},
        {kUser, user},
        {kSsl, sslMode},
    };
    // Every key is written, defaults included, so the rewritten section holds the whole
    // configuration.
    return settings.replaceSection(kSection, entries);
}

StoreConfig StoreConfig::ofFolder(const QString& programFolder) {
    {
        // The lock is held while the resolver runs, so setResolver cannot swap it out mid-call.
        // std::mutex is not recursive, so a resolver that calls setResolver or ofFolder would
        // deadlock.
        std::lock_guard lock(resolverMutex());
        if (resolverSlot())
            if (std::optional<StoreConfig> c = resolverSlot()(programFolder))
                return *c;
    }
    // The file is read only after the lock is released, and only when there is no resolver or it
    // returns nullopt.
    return read(SettingsFile(QDir(programFolder).filePath(StoreSettings::kFileName)));
}

void StoreConfig::setResolver(Resolver resolver) {
    std::lock_guard lock(resolverMutex());
    resolverSlot() = std::move(resolver);
}

QString StoreConfig::serverText() const {
    // An empty host is shown as a placeholder with no port.
    const QString where = host.isEmpty() ? QStringLiteral("（默认主机）")
                                         : QStringLiteral("%1:%2").arg(host).arg(port);
    const QString name = databaseName.isEmpty() ? QStringLiteral("（默认）") : databaseName;
    return QStringLiteral("PostgreSQL 服务器 %1 上的数据库 %2").arg(where, name);
}
