#pragma once
// Shared helpers for the tests: scripted dialogs, temporary program folders and
// waiting on the event loop without fixed sleeps.
#include "ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {
// Processes events until pred() holds or timeoutMs elapses; returns pred().
template <class P> bool waitFor(P pred, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A fresh folder that plays ProgramFolder; path() ends in '/'.
class ProgramDir {
public:
    QString path() const { return dir.path() + '/'; }
    QString file(const QString& name) const { return path() + name; }

private:
    QTemporaryDir dir;
};
} // namespace TestSupport
