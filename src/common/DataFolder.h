#pragma once
// Where the program keeps its files. data.db, the settings file "系统配置.ini" and the
// chart folder "曲线图" live in the program folder when the program may write there
// (running from a build or an unpacked folder, as always), and in the user's data
// folder of the desktop conventions when it may not, when the program is installed in
// a system folder (/usr/bin), or when it runs as root: a root that writes beside
// /usr/bin/instrument-download leaves files no package owns. Every window takes its
// folder from here, through the main window.
#include <QString>
#include <QStringList>

namespace DataFolder {

// The manual's file name, the same in every place it is looked for.
inline const QString kManualName = QStringLiteral("仪器数据下载软件使用说明书.pdf");

// The folder in use, ending in '/': decided on the first call, created when it is the
// per-user folder and absent.
QString path();

// The decision itself: programFolder when besideProgram allows it and a file can be
// created there, otherwise userFolder (created when absent). When userFolder cannot be
// made either, the folder the start-up's database error should name: programFolder
// if it was allowed, else userFolder. The result ends in '/'.
QString choose(const QString& programFolder, const QString& userFolder, bool besideProgram);

// Whether files may live beside a program in programFolder run by this user: never for
// a system folder, never for root.
bool mayKeepFilesBesideProgram(const QString& programFolder, bool superuser);

// A folder of the operating system's installation (/usr/..., /bin, /sbin, /opt/...),
// after following symbolic links; a build or a user's folder is not one.
bool isSystemFolder(const QString& folder);

// True when a new file can be created in folder. Tries it, because permission bits
// say nothing for root and nothing about read-only mounts.
bool isWritable(const QString& folder);

// The folder name under the user's data folder, the package's name.
inline const QString kPackageName = QStringLiteral("instrument-download");

// The per-user data folder of the desktop conventions (~/.local/share/instrument-download).
// For root always root's own, also when sudo kept another user's HOME.
QString userFolder();

// Where the manual is looked for, in order: next to the executable, then the installed
// documentation folder (<prefix>/share/doc/instrument-download/ for <prefix>/bin).
QStringList manualCandidates();
// The first candidate that exists; the first candidate when none does.
QString manualPath();

} // namespace DataFolder
