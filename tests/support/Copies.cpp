/*
 * Starts extra copies of this test program and lines them up through marker files in a shared
 * folder. Each copy writes a "ready-<pid>" file and polls for a "go" file. The parent creates "go"
 * once the number of ready files equals the number of processes it started. The constructor starts
 * every process, go() releases them, and running() polls whether any is left.
 */
#include "support/Copies.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>

namespace TestSupport {

Copies::Copies(const QString& folder, const std::vector<QStringList>& arguments) : folder_(folder) {
    for (const QStringList& args : arguments) {
        processes_.push_back(std::make_unique<QProcess>());
        processes_.back()->start(QCoreApplication::applicationFilePath(), args);
    }
}

bool Copies::go() {
    for (const auto& p : processes_)
        if (!p->waitForStarted())
            return false;
    const qsizetype copies = qsizetype(processes_.size());
    // The count must match exactly, so the folder may hold no ready files other than those of
    // these copies; the limit is 20 seconds.
    if (!waitFor([&] { return QDir(folder_).entryList({"ready-*"}).size() == copies; }, 20000))
        return false;
    QFile go(QDir(folder_).filePath("go"));
    return go.open(QIODevice::WriteOnly);
}

bool Copies::running() {
    // any_of stops at the first copy still running, so later copies are not polled on that call.
    return std::any_of(processes_.begin(), processes_.end(), [](const auto& p) {
        p->waitForFinished(0); // notices a copy that ended
        return p->state() != QProcess::NotRunning;
    });
}

void readyAndWaitForGo(const QString& folder) {
    // Opening write-only creates the empty file, and the temporary closes it at once; the pid
    // keeps each copy's file name distinct.
    QFile(QDir(folder).filePath(QStringLiteral("ready-%1").arg(QCoreApplication::applicationPid())))
        .open(QIODevice::WriteOnly);
    // Polls every millisecond with no time limit, so a parent that never calls go() leaves the
    // copy waiting.
    while (!QFile::exists(QDir(folder).filePath("go")))
        QThread::msleep(1);
}

} // namespace TestSupport
