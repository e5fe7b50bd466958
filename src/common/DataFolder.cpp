#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace DataFolder {
namespace {
QString withSlash(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
} // namespace

bool isWritable(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return false;
    QFile probe(QDir(folder).filePath(
        QStringLiteral(".write-probe-%1").arg(QCoreApplication::applicationPid())));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

QString choose(const QString& programFolder, const QString& userFolder, bool besideProgram) {
    if (besideProgram && isWritable(programFolder))
        return withSlash(programFolder);
    if (!userFolder.isEmpty() && QDir().mkpath(userFolder))
        return withSlash(userFolder);
    // Nowhere to write at all: name the folder the user expects, so that the database's
    // refusal at start makes sense to them.
    return withSlash(besideProgram || userFolder.isEmpty() ? programFolder : userFolder);
}

bool isSystemFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString real = withSlash(canonical.isEmpty() ? QDir::cleanPath(folder) : canonical);
    for (const char* root : {"/usr/", "/bin/", "/sbin/", "/opt/", "/snap/"})
        if (real.startsWith(QLatin1String(root)))
            return true;
    return false;
}

bool mayKeepFilesBesideProgram(const QString& programFolder, bool superuser) {
    return !superuser && !isSystemFolder(programFolder);
}

QString userFolder() {
    // Named after the package, not the window title: a folder name an administrator
    // can type, and the same whatever the application's display name.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // "sudo -E" keeps the user's HOME: root's files there would later be locked
    // against that user. Root keeps its own.
    const QFileInfo home(QDir::homePath());
    if (geteuid() == 0 && home.exists() && home.ownerId() != 0) {
        const passwd* pw = getpwuid(0);
        base = pw && pw->pw_dir ? QFile::decodeName(pw->pw_dir) + QStringLiteral("/.local/share")
                                : QString();
    }
    return base.isEmpty() ? QString() : withSlash(base) + kPackageName;
}

QString path() {
    static const QString folder = [] {
        const QString program = QCoreApplication::applicationDirPath();
        return choose(program, userFolder(), mayKeepFilesBesideProgram(program, geteuid() == 0));
    }();
    return folder;
}

QStringList manualCandidates() {
    const QDir exe(QCoreApplication::applicationDirPath());
    return {exe.filePath(kManualName),
            QDir::cleanPath(
                exe.filePath(QStringLiteral("../share/doc/") + kPackageName + u'/' + kManualName))};
}

QString manualPath() {
    const QStringList candidates = manualCandidates();
    for (const QString& c : candidates)
        if (QFileInfo::exists(c))
            return c;
    return candidates.first();
}

} // namespace DataFolder
