#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace DataFolder {
namespace {
const QString kPackageName = QStringLiteral("instrument-download");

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

QString choose(const QString& programFolder, const QString& userFolder) {
    if (isWritable(programFolder))
        return withSlash(programFolder);
    // Nowhere to write at all: stay with the program folder, so that the database's
    // refusal at start names a folder the user recognises.
    if (userFolder.isEmpty() || !QDir().mkpath(userFolder))
        return withSlash(programFolder);
    return withSlash(userFolder);
}

QString userFolder() {
    // Named after the package, not the window title: a folder name an administrator
    // can type, and the same whatever the application's display name.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : withSlash(base) + kPackageName;
}

QString path() {
    static const QString folder = choose(QCoreApplication::applicationDirPath(), userFolder());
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
