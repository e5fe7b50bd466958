/*
 * Tests MainWindow as a user drives it. Every test gets a fresh program folder and scripted
 * dialogs, starts a shown window on that folder and acts through its combo boxes, actions, key
 * presses and wheel events. It then checks the boxes' texts and enabled states, the keys written
 * under "开启参数" in the settings file, and the dialogs shown. pick and type imitate choosing and
 * typing so that the window's own handlers run, and enabledOf folds four enabled flags into one
 * comparable Enabled. Further tests replace the spreadsheet and desktop openers to watch exports
 * and the manual, close each modal window an entry opens, read tool tips, and start on a data.db
 * or settings file that is damaged.
 */
#include "app/Application.h"
#include "app/MainWindow.h"
#include "common/DataFolder.h"
#include "common/SettingsFile.h"
#include "store/Database.h"
#include "support/MainWindowUi.h"
#include "support/TestSupport.h"
#include "ui/DesktopOpener.h"
#include "ui/SheetExport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QtTest>
#include <memory>

using TestSupport::ui;

namespace {
const QString kInclinometer = "QLTV-5200综合测斜仪";
const QString kTester = "QLTV-180RS综合测试仪";
const QString kBox = "信号自动记录盒";
// The settings file in the program folder; stored() reads its "开启参数" section.
const QString kIni = "系统配置.ini";

// Picks an item the way the user does: the text changes and the box says so.
void pick(QComboBox* box, const QString& text) {
    // setCurrentIndex alone does not emit textActivated, which Qt sends only for user interaction,
    // so the signal is emitted by hand.
    box->setCurrentIndex(box->findText(text));
    emit box->textActivated(text);
}

// The data type box, probe box, L value box and L value label. The defaulted == lets QCOMPARE
// compare all four at once.
struct Enabled {
    bool dataType, probe, lValue, lLabel;
    bool operator==(const Enabled&) const = default;
};
Enabled enabledOf(const MainWindow& w) {
    // A label and its box always move together, except the L value label at start.
    Q_ASSERT(ui(w).dataTypeLabel->isEnabled() == ui(w).dataTypeBox->isEnabled());
    Q_ASSERT(ui(w).probeLabel->isEnabled() == ui(w).probeBox->isEnabled());
    return {ui(w).dataTypeBox->isEnabled(), ui(w).probeBox->isEnabled(),
            ui(w).lValueBox->isEnabled(), ui(w).lValueLabel->isEnabled()};
}
// QTest prints a failing Enabled through this overload and frees the result with delete[], which
// is why qstrdup is used.
char* toString(const Enabled& e) {
    return qstrdup(QString("dataType=%1 probe=%2 lValue=%3 lLabel=%4")
                       .arg(e.dataType)
                       .arg(e.probe)
                       .arg(e.lValue)
                       .arg(e.lLabel)
                       .toUtf8());
}

// Types text the way the user does, one key press per character.
void type(QLineEdit* edit, const QString& text) {
    // One KeyPress per character, with the character as the event's text, so the line edit inserts
    // it and signals a change for each keystroke.
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
}
} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> dir;
    std::unique_ptr<ScriptedDialogs> dialogs;

    std::unique_ptr<MainWindow> start() {
        auto w = std::make_unique<MainWindow>(dir->path());
        w->show();
        return w;
    }
    // Reads the file anew on every call, so it shows what the window has written so far.
    QString stored(const QString& key) {
        return SettingsFile(dir->file(kIni)).readString("开启参数", key);
    }

private slots:
    void init() {
        dir = std::make_unique<TestSupport::ProgramDir>();
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    void cleanup() {
        dialogs.reset();
        dir.reset();
    }

    // Without a settings file the boxes take their start-up values, and nothing is written until
    // the user makes a choice. The grid starts with 10 columns and 5 rows; cell(2, 0) is column
    // 2's title with its leading spaces.
    void firstStartWithoutSettings() {
        auto w = start();
        QCOMPARE(w->windowTitle(), QString("仪器(改进型)数据下载软件"));
        QCOMPARE(ui(*w).instrumentBox->currentText(), QString());
        QCOMPARE(ui(*w).dataTypeBox->currentText(), QString());
        QCOMPARE(ui(*w).probeBox->currentText(), QString("滑动综合探头"));
        QCOMPARE(ui(*w).lValueBox->currentText(), QString("2"));
        QCOMPARE(enabledOf(*w), (Enabled{false, true, false, true}));
        QVERIFY(dialogs->calls.isEmpty());
        QVERIFY(QFile::exists(dir->file("data.db")));
        QVERIFY(!QFile::exists(dir->file(kIni))); // nothing written until the user chooses
        QCOMPARE(ui(*w).downloadGrid->colCount(), 10);
        QCOMPARE(ui(*w).downloadGrid->gridRowCount(), 5);
        QCOMPARE(ui(*w).downloadGrid->cell(2, 0), QString("                 时间"));
        QCOMPARE(ui(*w).downloadGrid->colWidth(2), 140);
    }

    // Each step: the box the user changes, how, and the enabling it leaves.
    void selectionRules_data() {
        // The first character chooses the box: '2' instrument, '3' data type, anything else the
        // probe. The second is ':' to pick or '~' to clear and type.
        QTest::addColumn<QStringList>("steps"); // "box:text" picked, "box~text" typed
        QTest::addColumn<Enabled>("after");
        QTest::addColumn<QString>("lValue");
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<QString>("probe");
        QTest::newRow("inclinometer")
            << QStringList{"2:" + kInclinometer} << Enabled{true, true, false, true} << "2"
            << ""
            << "滑动综合探头";
        QTest::newRow("inclinometer then ruler keeps L text")
            << QStringList{"2:" + kInclinometer, "5:埋入式水平尺"}
            << Enabled{true, true, true, true} << "2"
            << ""
            << "埋入式水平尺";
        // Picking the sliding probe empties the L text, so the ruler then enables the L box with
        // nothing in it.
        QTest::newRow("ruler after a rule emptied L")
            << QStringList{"2:" + kInclinometer, "5:滑动综合探头", "5:埋入式水平尺"}
            << Enabled{true, true, true, true} << ""
            << ""
            << "埋入式水平尺";
        // The tester turns all four off and puts the data type and probe back to their defaults.
        QTest::newRow("tester resets after inclinometer")
            << QStringList{"2:" + kInclinometer, "3:非测斜数据", "2:" + kTester}
            << Enabled{false, false, false, false} << ""
            << "测斜数据"
            << "滑动综合探头";
        QTest::newRow("non-inclinometer data disables probe")
            << QStringList{"2:" + kInclinometer, "5:埋入式水平尺", "3:非测斜数据"}
            << Enabled{true, false, false, false} << ""
            << "非测斜数据"
            << "滑动综合探头";
        // The first keystrokes do not name the inclinometer yet, so they reset the
        // strip; the full name then enables data type and probe again.
        QTest::newRow("typed name counts by contains")
            << QStringList{"2~综合测斜仪"} << Enabled{true, true, false, false} << ""
            << "测斜数据"
            << "滑动综合探头";
        // "测斜数据x" is not exactly the inclinometer data type, so the probe is disabled.
        QTest::newRow("typing data type is exact")
            << QStringList{"2:" + kInclinometer, "3~测斜数据x"}
            << Enabled{true, false, false, false} << ""
            << "测斜数据x"
            << "滑动综合探头";
        QTest::newRow("recording box")
            << QStringList{"2:" + kBox} << Enabled{false, false, false, false} << ""
            << "测斜数据"
            << "滑动综合探头";
    }
    void selectionRules() {
        QFETCH(QStringList, steps);
        QFETCH(Enabled, after);
        QFETCH(QString, lValue);
        QFETCH(QString, dataType);
        QFETCH(QString, probe);
        auto w = start();
        for (const QString& step : steps) {
            QComboBox* box = step[0] == '2'   ? ui(*w).instrumentBox
                             : step[0] == '3' ? ui(*w).dataTypeBox
                                              : ui(*w).probeBox;
            const QString text = step.mid(2);
            if (step[1] == ':') {
                pick(box, text);
            } else {
                // The edit is cleared first, so the typed text is all the box holds.
                box->lineEdit()->clear();
                type(box->lineEdit(), text);
            }
        }
        QCOMPARE(enabledOf(*w), after);
        QCOMPARE(ui(*w).lValueBox->currentText(), lValue);
        QCOMPARE(ui(*w).dataTypeBox->currentText(), dataType);
        QCOMPARE(ui(*w).probeBox->currentText(), probe);
    }

    void userChangesAreStoredAndRestored() {
        {
            auto w = start();
            pick(ui(*w).instrumentBox, kInclinometer);
            pick(ui(*w).dataTypeBox, "非测斜数据");
            // Reset from code after the tester is chosen must not overwrite the user's choice.
            pick(ui(*w).instrumentBox, kTester);
            QCOMPARE(ui(*w).dataTypeBox->currentText(), QString("测斜数据"));
        }
        QCOMPARE(stored("仪器类型"), kTester);
        QCOMPARE(stored("数据类型"), QString("非测斜数据"));
        auto w = start();
        QCOMPARE(ui(*w).instrumentBox->currentText(), kTester);
        QCOMPARE(ui(*w).dataTypeBox->currentText(), QString("非测斜数据"));
        // On restart the stored data type is shown even though the tester had reset the box.
        QCOMPARE(enabledOf(*w), (Enabled{false, true, false, true}));
    }

    // The wheel over the instrument, port and data-type boxes without focus changes nothing:
    // no rule runs and nothing is stored.
    void wheelWithoutFocusChangesNoSelection() {
        auto w = start();
        pick(ui(*w).instrumentBox, kInclinometer);
        // Focus goes to the grid so that none of the boxes has it when the wheel turns.
        ui(*w).downloadGrid->setFocus();
        const QString before = stored("仪器类型");
        for (QComboBox* box : {ui(*w).instrumentBox, ui(*w).dataTypeBox, ui(*w).portBox}) {
            const int index = box->currentIndex();
            const QPointF at(box->width() / 2.0, box->height() / 2.0);
            // One notch each way for each box, sent straight to its centre.
            for (int delta : {-120, 120}) {
                QWheelEvent notch(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(box, &notch);
            }
            QCOMPARE(box->currentIndex(), index);
        }
        QCOMPARE(stored("仪器类型"), before);
        QVERIFY(dialogs->calls.isEmpty());
    }

    // Real key presses: the box's inline completion fills in the rest of a name, and the
    // rule and the settings file follow what the box shows.
    void completedTextRunsTheRuleAndIsStored_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<Enabled>("after");
        // "Q" alone names no inclinometer and resets the strip; the completed name enables it.
        QTest::newRow("instrument")
            << "Q" << kInclinometer << "" << Enabled{true, true, false, false};
        QTest::newRow("data type")
            << "非" << kInclinometer << "非测斜数据" << Enabled{true, false, false, false};
    }
    void completedTextRunsTheRuleAndIsStored() {
        QFETCH(QString, keys);
        QFETCH(QString, instrument);
        QFETCH(QString, dataType);
        QFETCH(Enabled, after);
        {
            auto w = start();
            // Focus only moves into an active window, so the window is activated and awaited
            // before setFocus and typing.
            QApplication::setActiveWindow(w.get());
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
            QComboBox* box = ui(*w).instrumentBox;
            if (!dataType.isEmpty()) {
                pick(ui(*w).instrumentBox, instrument);
                box = ui(*w).dataTypeBox;
            }
            box->setFocus();
            box->lineEdit()->clear();
            type(box->lineEdit(), keys);
            QCOMPARE(ui(*w).instrumentBox->currentText(), instrument);
            if (!dataType.isEmpty())
                QCOMPARE(ui(*w).dataTypeBox->currentText(), dataType);
            QCOMPARE(enabledOf(*w), after);
            QCOMPARE(stored("仪器类型"), instrument);
            if (!dataType.isEmpty())
                QCOMPARE(stored("数据类型"), dataType);
        }
        // The completed name was written to the settings file, so a new window shows it.
        auto w = start();
        QCOMPARE(ui(*w).instrumentBox->currentText(), instrument);
    }

    // Restored choices leave nothing pending: tabbing through the boxes changes nothing.
    void leavingRestoredBoxesChangesNothing() {
        {
            SettingsFile s(dir->file(kIni));
            QVERIFY(s.writeString("开启参数", "仪器类型", kTester));
            QVERIFY(s.writeString("开启参数", "数据类型", "非测斜数据"));
        }
        auto w = start();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        ui(*w).instrumentBox->setFocus();
        QTRY_VERIFY(ui(*w).instrumentBox->hasFocus());
        // Tab moves focus out of the instrument box; focus changes arrive as events, hence the
        // QTRY waits.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(!ui(*w).instrumentBox->hasFocus());
        ui(*w).portBox->setFocus();
        QCOMPARE(ui(*w).instrumentBox->currentText(), kTester);
        QCOMPARE(ui(*w).dataTypeBox->currentText(), QString("非测斜数据"));
        QCOMPARE(ui(*w).lValueBox->currentText(), QString("2"));
        QCOMPARE(stored("数据类型"), QString("非测斜数据"));
    }

    void typingStoresEveryKeystrokeAndRestoresInclinometer() {
        {
            auto w = start();
            // Every keystroke is written at once. The final text contains the inclinometer words,
            // so after a restart the strip is enabled as for an inclinometer.
            type(ui(*w).instrumentBox->lineEdit(), "A综合测斜仪");
            QCOMPARE(stored("仪器类型"), QString("A综合测斜仪"));
        }
        auto w = start();
        QCOMPARE(enabledOf(*w), (Enabled{true, true, false, true}));
    }

    void unwritableSettingsAreReportedOnce() {
        // A folder in the settings file's place fails every write, even for root.
        QVERIFY(QDir(dir->path()).mkdir(kIni));
        auto w = start();
        pick(ui(*w).instrumentBox, kInclinometer);
        pick(ui(*w).dataTypeBox, "测斜数据");
        // Two choices each fail to write, but only one error is shown.
        QCOMPARE(dialogs->calls.size(), 1);
        QCOMPARE(dialogs->last().caption, QString("错误提示"));
        QCOMPARE(enabledOf(*w), (Enabled{true, true, false, true})); // the rules still ran
    }

    void exportEntriesWriteTheGrid() {
        auto w = start();
        ui(*w).downloadGrid->setCell(1, 1, "0012");
        QStringList opened;
        // Records each path and claims success in place of opening a spreadsheet; the empty opener
        // installed afterwards puts the default back.
        Spreadsheet::installOpener([&](const QString& path) {
            opened << path;
            return true;
        });
        ui(*w).exportAction->trigger();
        ui(*w).exportTool->trigger();
        ui(*w).gridExportAction->trigger();
        Spreadsheet::installOpener({});
        // The menu entry, the tool button and the grid entry each write a file; only the first
        // path is checked on disk.
        QCOMPARE(opened.size(), 3);
        QVERIFY(QFile::exists(opened[0]));
        QVERIFY(dialogs->calls.isEmpty());
    }

    // Each entry opens its window modally, afresh, and the window is gone after it closes.
    void entriesOpenTheirWindows_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("caption");
        QTest::newRow("sensor names") << "N_othername"
                                      << "AliasWindow"
                                      << "传感器名称设置";
        QTest::newRow("borehole names") << "N_holdset"
                                        << "AliasWindow"
                                        << "测孔名称设置";
        QTest::newRow("processing") << "N_deal"
                                    << "ProcessingWindow"
                                    << "";
        QTest::newRow("result query") << "N_queryCX"
                                      << "ResultQueryWindow"
                                      << "";
        QTest::newRow("borehole monitoring") << "N_monitor"
                                             << "MonitoringWindow"
                                             << "测孔监测分析";
        QTest::newRow("sensor query") << "N_queryF"
                                      << "SensorQueryWindow"
                                      << "";
        QTest::newRow("about") << "N_about"
                               << "AboutWindow"
                               << "关于";
    }
    void entriesOpenTheirWindows() {
        QFETCH(QString, entry);
        QFETCH(QString, windowClass);
        QFETCH(QString, caption);
        auto w = start();
        QString opened, title;
        // trigger() runs the modal window in its own event loop, and a zero timer fires inside
        // that loop. It records the window's class and title and closes it, which lets trigger()
        // return.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            opened = modal->metaObject()->className();
            title = modal->windowTitle();
            modal->close();
        });
        QAction* action = w->findChild<QAction*>(entry);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        action->trigger();
        QCOMPARE(opened, windowClass);
        if (!caption.isEmpty())
            QCOMPARE(title, caption);
        // No modal window is left once the entry has returned.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void toolButtonHints() {
        auto w = start();
        const QList<QPair<QAction*, QString>> hints = {{ui(*w).saveTool, "保存数据"},
                                                       {ui(*w).exportTool, "导出EXCEL"},
                                                       {ui(*w).processTool, "测斜数据处理"},
                                                       {ui(*w).sensorQueryTool, "非测斜仪数据查询"},
                                                       {ui(*w).sensorNamesTool, "编号别名设置"},
                                                       {ui(*w).boreholesTool, "测孔设置"},
                                                       {ui(*w).manualTool, "使用说明"}};
        for (const auto& [action, hint] : hints)
            QCOMPARE(action->toolTip(), hint);
        // "测斜数据查询" shows no hint at all, not even its caption.
        QWidget* button = ui(*w).toolBar->widgetForAction(ui(*w).resultQueryTool);
        // A tool-tip help event sent straight to the button is handled, yet no tip becomes
        // visible.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        QVERIFY(QApplication::sendEvent(button, &help));
        QVERIFY(!QToolTip::isVisible());
    }

    // The manual is opened when a viewer can open it, and reported otherwise.
    void manualOpening_data() {
        QTest::addColumn<bool>("viewerOpens");
        QTest::addColumn<int>("messages");
        QTest::newRow("a viewer opens it") << true << 0;
        QTest::newRow("nothing can open it") << false << 1;
    }
    void manualOpening() {
        QFETCH(bool, viewerOpens);
        QFETCH(int, messages);
        // A manual beside the program for the time of the test.
        const QString manual = DataFolder::manualPath();
        // The manual is created and later removed only when the test made it, so an existing one
        // is left alone.
        const bool made = !QFileInfo::exists(manual);
        if (made) {
            QFile f(manual);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        auto w = start();
        QStringList opened;
        // Records the path asked for and answers as the data row says, in place of a real viewer.
        DesktopOpener::install([&](const QString& path) {
            opened << path;
            return viewerOpens;
        });
        ui(*w).manualAction->trigger();
        DesktopOpener::install({});
        if (made)
            QFile::remove(manual);
        QCOMPARE(opened, QStringList{manual});
        QCOMPARE(int(dialogs->calls.size()), messages);
        if (messages)
            QCOMPARE(dialogs->last().text, QString("没安装PDF阅读器或者没有使用说明书，请检查！"));
    }

    void manualMissingIsReported() {
        auto w = start();
        // This check needs a folder without a manual.
        if (QFileInfo::exists(DataFolder::manualPath()))
            QSKIP("a manual was built next to the test");
        ui(*w).manualAction->trigger();
        QCOMPARE(dialogs->calls.size(), 1);
        QCOMPARE(dialogs->last().text, QString("没安装PDF阅读器或者没有使用说明书，请检查！"));
        QCOMPARE(dialogs->last().caption, QString("错误提示"));
    }

    void corruptDatabaseIsReportedAndKept() {
        // Junk bytes in data.db; the test checks they survive untouched.
        const QByteArray junk("this is not a database, keep me\n");
        {
            QFile f(dir->file("data.db"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(junk);
        }
        auto w = start();
        QCOMPARE(dialogs->calls.size(), 1);
        QCOMPARE(dialogs->last().icon, Dialogs::Icon::Error);
        // The start-up error names the database file with native separators.
        QVERIFY2(dialogs->last().text.startsWith("不能打开数据库文件 " +
                                                 QDir::toNativeSeparators(dir->file("data.db"))),
                 qPrintable(dialogs->last().text));
        QVERIFY(!w->database().isOpen());
        // Still unusable when next needed: said again, and nothing is touched.
        ui(*w).saveAction->trigger();
        QCOMPARE(dialogs->calls.size(), 2);
        QVERIFY2(dialogs->last().text.startsWith("再次尝试打开数据库文件"),
                 qPrintable(dialogs->last().text));
        // The window is destroyed before the file is read back, so nothing it still holds can
        // touch the file afterwards.
        w.reset();
        QFile f(dir->file("data.db"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), junk);
    }

    // A database that could not be opened at start is opened when next needed.
    void databaseIsOpenedAgainWhenNeeded() {
        {
            QFile f(dir->file("data.db"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("locked by another program, say\n");
        }
        auto w = start();
        QCOMPARE(dialogs->calls.size(), 1);
        QVERIFY(!w->database().isOpen());
        // Once the damaged file is removed, the next save opens a new database. With an empty grid
        // it then shows the no-data message, and the status panel says the file was reopened.
        QVERIFY(QFile::remove(dir->file("data.db"))); // the user puts it right
        ui(*w).saveAction->trigger();
        QVERIFY(w->database().isOpen());
        QCOMPARE(dialogs->last().text, QString("无数据可保存 ，请先读取数据！"));
        QVERIFY(w->findChild<QLabel*>("StatusPanel4")->text().startsWith("数据库文件已重新打开"));
    }

    void settingsWithJunkStillStarts() {
        {
            QFile f(dir->file(kIni));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Binary junk (a NUL included) before a GBK section, no final newline.
            f.write(QByteArray::fromHex("fffe006a756e6b0a") + "[" +
                    QByteArray::fromHex("bfaac6f4b2cecafd") + "]\r\n" +
                    QByteArray::fromHex("d2c7c6f7c0e0d0cd") + "=" +
                    QByteArray::fromHex("d0c5bac5d7d4b6afbcc7c2bcbad0"));
        }
        auto w = start();
        QCOMPARE(ui(*w).instrumentBox->currentText(), kBox); // GBK key and value, no final newline
    }
};

int main(int argc, char** argv) {
    // Application is built before the tests so that every MainWindow runs inside it.
    Application app(argc, argv);
    MainWindowTest t;
    return QTest::qExec(&t, argc, argv);
}
#include "app_mainwindow_test.moc"
