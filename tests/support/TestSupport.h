#pragma once
// Shared helpers for the tests: scripted dialogs, temporary program folders,
// waiting on the event loop without fixed sleeps and reading spreadsheets back.
#include "ScriptedDialogs.h"
#include "StoreBackend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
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

// A python3 that can import openpyxl ("python3" or "/usr/bin/python3"), or empty
// when there is none.
QString pythonWithOpenpyxl();

// Reads the workbook at path with tests/support/read_xlsx.py run by python and puts
// the JSON it prints in book. False, with the reader's complaint as a warning, when
// the reader fails or prints no JSON object.
bool readXlsx(const QString& python, const QString& path, QJsonObject& book);
} // namespace TestSupport
