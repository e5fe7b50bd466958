#pragma once
// What a window test on a real database needs around each case: a fresh program folder with
// its data.db and settings file, scripted dialogs, a fixed clock, and exports caught instead of
// opened (with the python that reads them back). Call the four steps from the test's
// initTestCase, cleanupTestCase, init and cleanup.
#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "store/Database.h"
#include "support/TestSupport.h"
#include "ui/SheetExport.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace TestSupport {

class WindowFixture {
public:
    QString python;     // empty when no python with openpyxl is installed
    QStringList opened; // workbooks the program asked to open, in order
    std::unique_ptr<ProgramDir> dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<ScriptedDialogs> dialogs;

    // Home (and so the export folder) in a temporary folder, the clock at `now`.
    bool startCase(const QDateTime& now) {
        if (!home_.isValid())
            return false;
        qputenv("HOME", QFile::encodeName(home_.path()));
        Clock::install([now] { return now; });
        Spreadsheet::installOpener([this](const QString& path) {
            opened << path;
            return true;
        });
        python = pythonWithOpenpyxl();
        return true;
    }
    void endCase() {
        Spreadsheet::installOpener({});
        Clock::install({});
    }
    bool start() {
        dir = std::make_unique<ProgramDir>();
        db = std::make_unique<Database>();
        if (!db->open(dir->path()))
            return false;
        settings = std::make_unique<SettingsFile>(dir->file(QStringLiteral("系统配置.ini")));
        dialogs = std::make_unique<ScriptedDialogs>();
        opened.clear();
        return true;
    }
    void end() {
        dialogs.reset();
        db.reset();
    }

private:
    QTemporaryDir home_;
};

} // namespace TestSupport
