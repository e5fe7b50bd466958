#pragma once
// The room every window test runs in, set up one way for all of them.
//
// Per test (init and cleanup): a fresh program folder `dir` with its database `db` open on
// the store the tests run against (see StoreBackend), the settings file "系统配置.ini" in it
// as `settings`, and scripted dialogs `dialogs` (of the type given, for dialogs that do more).
// Per test case (initTestCase and cleanupTestCase): the clock stands at a fixed time, a
// folder of the test's own stands for the home and temporary folders (so exports and
// per-user folders never reach the real ones), and written workbooks are recorded in
// `opened` instead of being shown (`openerWorks` false makes showing them fail).
//
//     class SomeWindowTest : public QObject, TestSupport::WindowFixture<> {
//         Q_OBJECT
//     private slots:
//         void initTestCase() { QVERIFY(startSession(QDateTime(QDate(2021, 6, 15), {}))); }
//         void cleanupTestCase() { endSession(); }
//         void init() { QVERIFY(openProgramFolder()); }
//         void cleanup() { closeProgramFolder(); }
//     };
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "store/Database.h"
#include "ui/SheetExport.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace TestSupport {

inline const QString kSettingsFileName = QStringLiteral("系统配置.ini");

template <class DialogsType = ScriptedDialogs> class WindowFixture {
protected:
    WindowFixture() = default;
    ~WindowFixture() = default;

    // False when the folder of the test's own cannot be made.
    bool startSession(const QDateTime& now) {
        if (!home_.isValid())
            return false;
        qputenv("HOME", QFile::encodeName(home_.path()));
        qputenv("TMPDIR", QFile::encodeName(home_.path()));
        Clock::install([now] { return now; });
        Spreadsheet::installOpener([this](const QString& path) {
            opened << path;
            return openerWorks;
        });
        return true;
    }
    void endSession() {
        Spreadsheet::installOpener({});
        Clock::install({});
    }

    // False, with the store's words as a warning, when the database does not open.
    bool openProgramFolder() {
        opened.clear();
        openerWorks = true;
        dir = std::make_unique<ProgramDir>();
        db = std::make_unique<Database>();
        if (!db->open(dir->path())) {
            qWarning("the database does not open: %s", qPrintable(db->errorText()));
            return false;
        }
        settings = std::make_unique<SettingsFile>(dir->file(kSettingsFileName));
        dialogs = std::make_unique<DialogsType>();
        return true;
    }
    void closeProgramFolder() {
        dialogs.reset();
        settings.reset();
        db.reset();
        dir.reset();
    }

    // A widget or action of a window by its object name. A missing one ends the run at once:
    // every later step of the test would fail for the same reason.
    template <class T> static T* child(const QObject& w, const QString& name) {
        T* c = w.findChild<T*>(name);
        if (!c)
            qFatal("no child %s", qPrintable(name));
        return c;
    }
    static void click(const QObject& w, const QString& name) {
        child<QAbstractButton>(w, name)->click();
    }

    // A python3 that reads workbooks back (see readXlsx), looked for once; empty when there
    // is none.
    const QString& python() {
        if (!python_)
            python_ = pythonWithOpenpyxl();
        return *python_;
    }

    std::unique_ptr<ProgramDir> dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<DialogsType> dialogs;
    QStringList opened;
    bool openerWorks = true;

private:
    QTemporaryDir home_;
    std::optional<QString> python_;
};

} // namespace TestSupport
