#pragma once
// Where the program keeps its files. data.db, the settings file "系统配置.ini" and the
// chart folder "曲线图" live in the program folder when the program may write there
// (running from a build or an unpacked folder, as always), and in the user's data
// folder of the desktop conventions when it may not (installed under /usr). Every
// window takes its folder from here, through the main window.
#include <QString>
#include <QStringList>

namespace DataFolder {

// The manual's file name, the same in every place it is looked for.
inline const QString kManualName = QStringLiteral("仪器数据下载软件使用说明书.pdf");

// The folder in use, ending in '/': decided on the first call, created when it is the
// per-user folder and absent.
QString path();

// The decision itself: programFolder when a file can be created in it, otherwise
// userFolder (created when absent), and programFolder again when userFolder cannot be
// made. The result ends in '/'.
QString choose(const QString& programFolder, const QString& userFolder);

// True when a new file can be created in folder. Tries it, because permission bits
// say nothing for root and nothing about read-only mounts.
bool isWritable(const QString& folder);

// The per-user data folder of the desktop conventions (~/.local/share/instrument-download).
QString userFolder();

// Where the manual is looked for, in order: next to the executable, then the installed
// documentation folder (<prefix>/share/doc/instrument-download/ for <prefix>/bin).
QStringList manualCandidates();
// The first candidate that exists; the first candidate when none does.
QString manualPath();

} // namespace DataFolder
