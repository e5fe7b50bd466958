// Downloads and recording-box commands driven through the real main window against
// the instrument simulator on a pseudo-terminal, with shortened timers.
#include "InstrumentSim.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "link/ListSerialPorts.h"
#include "store/Database.h"
#include "store/StoreTime.h"
#include "support/MainWindowUi.h"
#include "support/SimGenQt.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>
#include <memory>
#include <termios.h>

using TestSupport::ui;

using Sim = InstrumentSim;
using SimGenQt::bytesOf;
using SimGenQt::rowsOf;

namespace {
// Runs the real main window against InstrumentSim on a pseudo-terminal, with the program
// directory, dialogs and clock replaced for each test. init builds a fresh ProgramDir and
// ScriptedDialogs, open starts the simulator with the given options, builds the window, shortens
// the exchange timers and selects the simulator's port, and choose picks instrument, data type and
// probe. A test then clicks a button or triggers an action, waits in waitIdle, and compares the
// bytes the simulator received, the line settings, the grid rows against rows simgen builds from
// the same seed, and the dialog texts ScriptedDialogs recorded. cleanup destroys everything and
// clears the fixed clock.
const QString kTester = "QLTV-180RS综合测试仪";
const QString kInclinometer = "QLTV-5200综合测斜仪";
const QString kBox = "信号自动记录盒";
const QString kClearQuestion = "清除后记录盒内的数据将无法恢复，是否确认清除？";
// This line is appended to the clear question while no box readings have been saved in the current
// run.
const QString kNothingSavedLine = "\n本次运行还没有保存过记录盒的数据，建议先下载并保存后再清除。";
// This question is asked when a download would replace grid rows that were not saved.
const QString kDiscardQuestion =
    "表格中下载的数据还没有保存，重新下载将清除这些数据，是否确认清除？";
} // namespace

class ExchangeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> dir;
    // Records the prompts and messages the window shows and supplies the answers the tests script.
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<Sim> sim;
    // cleanup resets this before sim, so the window is gone before the simulator stops.
    std::unique_ptr<MainWindow> w;

    // Must run after init. The simulator is started first so its port path exists when it is added
    // to the port box.
    void open(const Sim::Options& o) {
        sim = std::make_unique<Sim>(o);
        QVERIFY2(sim->start(), sim->error().c_str());
        w = std::make_unique<MainWindow>(dir->path());
        // Quiet time well above the simulator's gaps, so a loaded machine never
        // splits one answer into two.
        w->exchange().setIntervals({600, 1500, 1500, 1500, 20});
        // The simulator's port is added and made current, since the window's own port list is not
        // relied on to contain it.
        ui(*w).portBox->addItem(QString::fromStdString(sim->portPath()));
        ui(*w).portBox->setCurrentIndex(ui(*w).portBox->count() - 1);
        w->show();
    }
    void choose(const QString& instrument, const QString& dataType = {},
                const QString& probe = {}) {
        // setCurrentText alone does not emit textActivated, which Qt sends only for a user's
        // choice, so each emit makes the window react as if the item had been picked.
        ui(*w).instrumentBox->setCurrentText(instrument);
        emit ui(*w).instrumentBox->textActivated(instrument);
        if (!dataType.isEmpty()) {
            ui(*w).dataTypeBox->setCurrentText(dataType);
            emit ui(*w).dataTypeBox->textActivated(dataType);
        }
        if (!probe.isEmpty()) {
            ui(*w).probeBox->setCurrentText(probe);
            emit ui(*w).probeBox->textActivated(probe);
        }
    }
    // Waits for the exchange to end and checks the window was given back.
    void waitIdle(int timeoutMs = 8000) {
        QVERIFY(TestSupport::waitFor([&] { return w->exchange().isIdle(); }, timeoutMs));
        // Once idle, the toolbar, menu bar, selection strip and grid must be enabled again, the
        // busy notice hidden, the override cursor gone and neither exchange wait still pending.
        QVERIFY(ui(*w).toolBar->isEnabled());
        QVERIFY(w->menuBar()->isEnabled());
        QVERIFY(ui(*w).selectionStrip->isEnabled());
        QVERIFY(ui(*w).downloadGrid->isEnabled());
        QVERIFY(ui(*w).busyNotice->isHidden());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!w->exchange().isWaitingForQuiet());
        QVERIFY(!w->exchange().isWaitingForAnswer());
    }
    // The line as the instrument saw it when the command arrived: the speed of the kind,
    // 8 data bits, no parity, one stop bit, no flow control.
    void checkLine(speed_t baud) {
        // The simulator captures the termios state when the command arrives, so a later change to
        // the line is not what gets checked.
        const std::optional<termios> t = sim->lineAtLastCommand();
        QVERIFY(t);
        QCOMPARE(cfgetispeed(&*t), baud);
        QCOMPARE(cfgetospeed(&*t), baud);
        QCOMPARE(t->c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(t->c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
        QCOMPARE(t->c_iflag & (IXON | IXOFF), tcflag_t(0));
    }
    QList<QStringList> gridRows() {
        QList<QStringList> rows;
        // Row 0 is the header, so data rows start at 1.
        for (int r = 1; r < ui(*w).downloadGrid->gridRowCount(); ++r)
            rows << ui(*w).downloadGrid->grid().rowTexts(r);
        return rows;
    }
    // Each test that uses this calls it before open, writing each alias as a key of the given
    // section.
    void storeAliases(const QString& section, const simgen::Aliases& aliases) {
        SettingsFile s(dir->file("系统配置.ini"));
        for (const auto& [k, v] : aliases)
            QVERIFY(s.writeString(section, QString::fromStdString(k), QString::fromStdString(v)));
    }

private slots:
    void init() {
        dir = std::make_unique<TestSupport::ProgramDir>();
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    void cleanup() {
        // The window goes first, then the simulator, dialogs and directory. Clock::install({})
        // clears any clock a test fixed, so it cannot reach the next test.
        w.reset();
        sim.reset();
        dialogs.reset();
        dir.reset();
        Clock::install({});
    }

    // What the exchange uses when no test shortens it.
    void defaultIntervals() {
        // Default-constructed intervals are in milliseconds, and a freshly built window uses them
        // unchanged.
        const Exchange::Intervals defaults;
        QCOMPARE(defaults.quiet, 5000);
        QCOMPARE(defaults.download, 120000);
        QCOMPARE(defaults.clearBox, 15000);
        QCOMPARE(defaults.clock, 10000);
        QCOMPARE(defaults.settle, 500);
        MainWindow fresh(dir->path());
        QCOMPARE(fresh.exchange().intervals().quiet, 5000);
        QCOMPARE(fresh.exchange().intervals().download, 120000);
    }

    // Every download kind: the frame sent, the prompt, and the grid filled with the
    // rows the instrument's readings stand for (aliases applied).
    void downloads_data() {
        // count is the prompt's default text and label its text, frame is the exact command
        // expected, and columns is the grid width: 8 for the sliding probe, 9 for the ruler and 10
        // for sensor readings.
        QTest::addColumn<int>("instrument");
        QTest::addColumn<QString>("instrumentText");
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("count"); // empty: no prompt expected
        QTest::addColumn<QString>("label");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("columns");
        QTest::newRow("tester") << int(Sim::Instrument::Tester) << kTester << ""
                                << ""
                                << "4000"
                                << "请输入下载条数(\"4000\"为下载所有数据)"
                                << QByteArray::fromHex("231D1D1E210D0FA0") << 10;
        QTest::newRow("surveys sliding")
            << int(Sim::Instrument::Inclinometer) << kInclinometer << "测斜数据"
            << "滑动综合探头"
            << "20"
            << "请输入下载条数(\"0\"为下载所有孔)" << QByteArray::fromHex("231D1D1E23323021") << 8;
        QTest::newRow("surveys ruler")
            << int(Sim::Instrument::Inclinometer) << kInclinometer << "测斜数据"
            << "埋入式水平尺"
            << "20"
            << "请输入下载条数(\"0\"为下载所有孔)" << QByteArray::fromHex("231D1D1E23323021") << 9;
        QTest::newRow("inclinometer sensors")
            << int(Sim::Instrument::Inclinometer) << kInclinometer << "非测斜数据"
            << ""
            << "200"
            << "请输入下载最近数据条数(\"0\"为下载所有数据)"
            << QByteArray::fromHex("231D1D1E2132303021") << 10;
        QTest::newRow("recording box") << int(Sim::Instrument::RecordingBox) << kBox << ""
                                       << ""
                                       << ""
                                       << "" << QByteArray("#00000000B\xC2!") << 10;
    }
    void downloads() {
        QFETCH(int, instrument);
        QFETCH(QString, instrumentText);
        QFETCH(QString, dataType);
        QFETCH(QString, probe);
        QFETCH(QString, count);
        QFETCH(QString, label);
        QFETCH(QByteArray, frame);
        QFETCH(int, columns);
        Sim::Options o;
        o.instrument = Sim::Instrument(instrument);
        // Seed 7 here is also the seed used below for the expected aliases, so the stored aliases
        // match the generated readings.
        o.seed = 7;
        o.records = 120;
        o.chunk = 700; // several chunks with gaps shorter than the quiet time
        o.gapMs = 30;
        // The aliases the generated readings assume, stored before the download.
        const bool surveys = dataType == "测斜数据";
        // For surveys, the year 2026 matches the clock installed next, which the window uses for
        // the century.
        const simgen::Answer expectedAliases =
            surveys ? simgen::surveyAnswer(7, 3, simgen::Probe::Sliding, 2, 2026)
            : o.instrument == Sim::Instrument::RecordingBox ? simgen::boxAnswer(7, 120)
                                                            : simgen::sensorAnswer(7, 120);
        storeAliases(surveys ? "测孔名称" : "传感器名称", expectedAliases.aliases);
        Clock::install([] { return QDateTime(QDate(2026, 12, 12), QTime(9, 0)); });
        open(o);
        choose(instrumentText, dataType, probe);
        ui(*w).downloadButton->click();
        waitIdle();

        // The bytes are compared as spaced hex so a mismatch prints readable bytes.
        QCOMPARE(QByteArray(bytesOf(sim->received())).toHex(' '), frame.toHex(' '));
        // The tester line runs at 9600 baud, the inclinometer and the box at 19200.
        checkLine(o.instrument == Sim::Instrument::Tester ? B9600 : B19200);
        const simgen::Answer sent = sim->lastAnswer();
        simgen::Answer expected = sent;
        if (surveys) // rows depend on the probe and L value the window had
            expected = simgen::surveyAnswer(7, 3,
                                            probe == "埋入式水平尺" ? simgen::Probe::EmbeddedRuler
                                                                    : simgen::Probe::Sliding,
                                            2, 2026);
        QCOMPARE(ui(*w).downloadGrid->colCount(), columns);
        QCOMPARE(gridRows(), rowsOf(expected.rows));
        // The errors the window counted must equal those simgen put into the answer.
        QCOMPARE(w->exchange().answerErrorCount(), expected.answerErrors);

        QStringList asked;
        for (const auto& c : dialogs->calls)
            asked << c.kind + ":" + c.caption;
        if (count.isEmpty()) {
            QCOMPARE(asked, QStringList()); // the box asks nothing and ends silently
        } else {
            QCOMPARE(dialogs->calls[0].defaultText, count);
            QCOMPARE(dialogs->calls[0].text, label);
            QCOMPARE(dialogs->calls[1].text, "仪器已接在计算机的" + ui(*w).portBox->currentText() +
                                                 "上且处于等待通讯命令状态吗？");
            // Prompting kinds show the count prompt, then the connection question, then the
            // closing message.
            QCOMPARE(asked, (QStringList{"prompt:下载数据", "message:提示", "message:提示"}));
            QCOMPARE(dialogs->last().text, QString("数据下载完毕！"));
        }
    }

    // What the instrument sent reaches the database: every row with a readable time,
    // once, whatever the download repeated.
    void downloadThenSaveStoresEveryRow_data() {
        QTest::addColumn<int>("instrument");
        QTest::addColumn<QString>("instrumentText");
        QTest::addColumn<QString>("dataType");
        QTest::newRow("tester into mc") << int(Sim::Instrument::Tester) << kTester << "";
        QTest::newRow("surveys into mb")
            << int(Sim::Instrument::Inclinometer) << kInclinometer << "测斜数据";
    }
    void downloadThenSaveStoresEveryRow() {
        QFETCH(int, instrument);
        QFETCH(QString, instrumentText);
        QFETCH(QString, dataType);
        Sim::Options o;
        o.instrument = Sim::Instrument(instrument);
        o.records = 200;
        o.surveys = 4;
        open(o);
        choose(instrumentText, dataType);
        ui(*w).downloadButton->click();
        waitIdle();
        const bool surveys = !dataType.isEmpty();
        // (number, time, data1) for readings, (number, time, depth) for surveys.
        const int numberCol = surveys ? 2 : 1, timeCol = surveys ? 3 : 2, keyCol = 5;
        // Each grid row with a time StoreTime accepts becomes a key number|time|value, and rows
        // with unreadable times are expected to stay out of the database. The set folds
        // duplicates, so a repeated row must be stored once.
        QSet<QString> expected;
        for (const QStringList& row : gridRows())
            if (auto time = StoreTime::canonical(row[timeCol].trimmed()))
                expected << row[numberCol] + "|" + *time + "|" +
                                (surveys ? QString::number(row[keyCol].toDouble()) : row[keyCol]);
        // More than ten keys, so the comparison cannot pass on two empty sets.
        QVERIFY(expected.size() > 10);
        ui(*w).saveAction->trigger();
        Database& db = w->database();
        // Survey rows are read from table mb with depth as the third field, readings from mc with
        // data1.
        db.OpenSQL1(surveys ? "select sensorno, meatime, deep from mb"
                            : "select sensorno, meatime, data1 from mc");
        QSet<QString> stored;
        for (; !db.eof(); db.next())
            stored << db.field(0).toString() + "|" + db.field(1).toString() + "|" +
                          (surveys ? QString::number(db.field(2).toDouble())
                                   : db.field(2).toString());
        QCOMPARE(stored, expected);
        QVERIFY(ui(*w).toolBar->isEnabled());
        QVERIFY(ui(*w).busyNotice->isHidden());
    }

    void promptsAndRefusals_data() {
        QTest::addColumn<QString>("answer"); // "<cancel>" for a cancelled prompt
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("message");
        // A cancelled prompt shows no message, a non-integer or empty count shows the integer
        // error, and "not connected" answers No to the connection question.
        QTest::newRow("cancel") << "<cancel>" << true << "";
        QTest::newRow("not an integer") << "12a" << true << "输入错误，必须为整数!";
        QTest::newRow("empty") << "" << true << "输入错误，必须为整数!";
        QTest::newRow("not connected") << "10" << false << "";
    }
    void promptsAndRefusals() {
        QFETCH(QString, answer);
        QFETCH(bool, confirm);
        QFETCH(QString, message);
        open({});
        choose(kTester);
        // The cell filled before the click shows whether the grid was emptied.
        ui(*w).downloadGrid->setCell(1, 1, "old");
        dialogs->promptWith(answer == "<cancel>" ? std::nullopt : std::optional<QString>(answer));
        if (!confirm)
            dialogs->answer(Dialogs::Answer::No);
        ui(*w).downloadButton->click();
        // Kind 0 means no exchange was started.
        QCOMPARE(w->exchange().kind(), 0);
        if (!message.isEmpty()) {
            QCOMPARE(dialogs->last().text, message);
            QCOMPARE(dialogs->last().caption, QString("提示"));
        }
        if (!confirm) { // refused after the grid was laid out and emptied
            QCOMPARE(ui(*w).downloadGrid->gridRowCount(), 65);
            QCOMPARE(ui(*w).downloadGrid->cell(1, 1), QString());
            QCOMPARE(ui(*w).downloadGrid->cell(1, 0), QString("      传感器编号"));
        }
        // The port gets 50 ms to deliver anything before the test checks that nothing reached the
        // simulator.
        QTest::qWait(50);
        QVERIFY(sim->received().empty());
        QVERIFY(ui(*w).toolBar->isEnabled());
    }

    void emptyPortIsRefused() {
        open({});
        ui(*w).portBox->clear();
        // With the port box empty, the download is refused before any port is opened.
        choose(kBox);
        ui(*w).downloadButton->click();
        QCOMPARE(dialogs->last().text, QString("串口不能为空，请选择串口！"));
        QCOMPARE(w->exchange().kind(), 0);
    }

    void portThatCannotOpenGivesWindowBack() {
        open({});
        ui(*w).portBox->addItem("/dev/ttyUSB_none");
        ui(*w).portBox->setCurrentIndex(ui(*w).portBox->count() - 1);
        choose(kBox);
        ui(*w).downloadButton->click();
        QCOMPARE(dialogs->last().text, QString("不能打开串口/dev/ttyUSB_none！请检查串口/dev/"
                                               "ttyUSB_none是否存在并且没有被占用！"));
        // A timeout of 0: the window must already be given back by the time the open-failure
        // message has returned.
        waitIdle(0);
    }

    void silentInstrumentTimesOutAndNextDownloadWorks_data() {
        QTest::addColumn<int>("instrument");
        QTest::addColumn<QString>("instrumentText");
        QTest::addColumn<QString>("dataType");
        QTest::newRow("tester") << int(Sim::Instrument::Tester) << kTester << "";
        QTest::newRow("surveys") << int(Sim::Instrument::Inclinometer) << kInclinometer
                                 << "测斜数据";
        QTest::newRow("sensors") << int(Sim::Instrument::Inclinometer) << kInclinometer
                                 << "非测斜数据";
        QTest::newRow("box") << int(Sim::Instrument::RecordingBox) << kBox << "";
    }
    void silentInstrumentTimesOutAndNextDownloadWorks() {
        QFETCH(int, instrument);
        QFETCH(QString, instrumentText);
        QFETCH(QString, dataType);
        Sim::Options o;
        o.instrument = Sim::Instrument(instrument);
        o.fault = Sim::Fault::Silence;
        open(o);
        choose(instrumentText, dataType);
        ui(*w).downloadButton->click();
        // While the instrument is silent, the toolbar stays disabled and the busy notice shows the
        // download text.
        QVERIFY(!ui(*w).toolBar->isEnabled());
        QVERIFY(ui(*w).busyNotice->isVisible());
        QCOMPARE(ui(*w).busyNotice->text(), QString("正在下载数据..."));
        waitIdle();
        QCOMPARE(dialogs->last().text, QString("下载数据超时，请检查通讯是否正常！"));
        QCOMPARE(dialogs->last().caption, QString("超时提示"));
        QVERIFY(w->exchange().isPortOpen()); // left open; the next exchange reopens it
        const size_t sent = sim->received().size();
        ui(*w).downloadButton->click();
        waitIdle();
        // The second download sends the same command again, so the received byte count doubles.
        QCOMPARE(sim->received().size(), 2 * sent);
    }

    // An instrument text that names no instrument: the port is opened, nothing is
    // sent and the exchange ends silently at the limit.
    void unknownInstrumentEndsSilently() {
        open({});
        // Only the text changes, with no textActivated as in choose, and the text names no
        // instrument.
        ui(*w).instrumentBox->setCurrentText("QLTV-999");
        ui(*w).downloadButton->click();
        QCOMPARE(dialogs->calls.size(), 1); // the confirmation only
        QVERIFY(w->exchange().isPortOpen());
        QVERIFY(w->exchange().isWaitingForAnswer());
        // The answer wait ends by itself at the limit, without any message.
        QVERIFY(TestSupport::waitFor([&] { return !w->exchange().isWaitingForAnswer(); }));
        waitIdle();
        QCOMPARE(dialogs->calls.size(), 1);
        QVERIFY(sim->received().empty());
    }

    // An answer that arrives while the timeout message is still open is not an answer:
    // exactly one message, the timeout's.
    void lateAnswerDuringTimeoutMessageIsIgnored() {
        Sim::Options o;
        o.instrument = Sim::Instrument::RecordingBox;
        o.delayMs = 1800; // after the 1500 ms limit
        open(o);
        QStringList shown;
        // onCall runs while each dialog is shown. For the timeout box it waits 700 ms inside the
        // box, long enough for the answer due at 1800 ms to arrive while it is open.
        dialogs->onCall = [&](const ScriptedDialogs::Call& c) {
            shown << c.text;
            if (!c.caption.contains("超时"))
                return;
            // The box stays open, running its own event loop, while the answer comes
            // (300 ms after the limit).
            QTest::qWait(700);
        };
        ui(*w).clearBoxAction->trigger();
        waitIdle();
        // A further 300 ms gives any late handling time to show a third message before the list is
        // compared.
        QTest::qWait(300);
        QCOMPARE(shown, (QStringList{kClearQuestion + kNothingSavedLine,
                                     "清除数据超时，请检查通讯是否正常!"}));
        QCOMPARE(w->exchange().kind(), 0);
    }

    void stopMidTransferDecodesWhatArrived() {
        Sim::Options o;
        o.instrument = Sim::Instrument::Tester;
        o.records = 100;
        // StopHalf makes the simulator stop partway, so the grid must hold a non-empty leading
        // part of the full rows and the download still ends with the finished message.
        o.fault = Sim::Fault::StopHalf;
        storeAliases("传感器名称", simgen::sensorAnswer(o.seed, 100).aliases);
        open(o);
        choose(kTester);
        ui(*w).downloadButton->click();
        waitIdle();
        const auto all = rowsOf(sim->lastAnswer().rows);
        const auto got = gridRows();
        QVERIFY(got.size() > 0 && got.size() < all.size());
        QCOMPARE(got, all.mid(0, got.size()));
        QCOMPARE(dialogs->last().text, QString("数据下载完毕！"));
    }

    // A download stopped half-way by the button or Esc ends at once with what arrived.
    void stopEndsADownloadWithWhatArrived_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("stop button") << false;
        QTest::newRow("escape key") << true;
    }
    void stopEndsADownloadWithWhatArrived() {
        QFETCH(bool, escape);
        Sim::Options o;
        o.instrument = Sim::Instrument::Tester;
        o.records = 2000; // 40,000 bytes at 256 bytes per 60 ms: far longer than the test
        o.chunk = 256;
        o.gapMs = 60;
        open(o);
        choose(kTester);
        auto* stop = w->findChild<QPushButton*>("StopButton");
        QVERIFY(stop);
        QVERIFY(stop->isHidden());
        ui(*w).downloadButton->click();
        // Waits until the notice shows a KB count, so bytes have arrived before the stop.
        QVERIFY(TestSupport::waitFor([&] { return ui(*w).busyNotice->text().contains("KB"); }));
        QVERIFY(stop->isVisible());
        if (escape) {
            QTest::keyClick(w.get(), Qt::Key_Escape);
        } else {
            QVERIFY(stop->isEnabled());
            stop->click();
        }
        // Stopping ends the exchange synchronously: right after the click or key press the
        // exchange is idle and the port closed.
        QVERIFY(w->exchange().isIdle());
        QVERIFY(!w->exchange().isPortOpen());
        waitIdle(100);
        QVERIFY(stop->isHidden());
        const QList<QStringList> rows = gridRows();
        QVERIFY(!rows.isEmpty());
        QVERIFY(rows.size() < 2000);
        QCOMPARE(dialogs->last().caption, QString("提示"));
        // Only the start of the stop message is fixed; the text after it is not checked.
        QVERIFY2(dialogs->last().text.startsWith("下载已停止！"), qPrintable(dialogs->last().text));
    }

    void stopEndsACommand() {
        Sim::Options o;
        o.instrument = Sim::Instrument::RecordingBox;
        o.fault = Sim::Fault::Silence;
        open(o);
        ui(*w).readClockAction->trigger();
        QVERIFY(!w->exchange().isIdle());
        // QTRY_VERIFY polls until the command has gone out and the answer is awaited, so the stop
        // hits that waiting state.
        QTRY_VERIFY(w->exchange().isWaitingForAnswer());
        w->findChild<QPushButton*>("StopButton")->click();
        waitIdle(100);
        QCOMPARE(dialogs->last().text, QString("操作已停止，记录盒可能没有执行该命令。"));
    }

    void progressShowsBytesArrived() {
        Sim::Options o;
        o.instrument = Sim::Instrument::Tester;
        o.records = 300;
        o.chunk = 512;
        o.gapMs = 60;
        open(o);
        choose(kTester);
        ui(*w).downloadButton->click();
        QVERIFY(TestSupport::waitFor([&] { return ui(*w).busyNotice->text().contains("KB"); }));
        // During a download the notice is the download text plus a space and the KB count, and the
        // grid is disabled.
        QVERIFY(ui(*w).busyNotice->text().startsWith("正在下载数据... "));
        QVERIFY(!ui(*w).downloadGrid->isEnabled());
        waitIdle();
    }

    // The first field's check byte is wrong: the field becomes "--" and is counted,
    // the fields before the next reading's time are skipped, every other reading
    // is shown.
    void badCheckBytesAreCountedAndTheRestShown() {
        Sim::Options o;
        o.instrument = Sim::Instrument::RecordingBox;
        o.records = 8;
        o.fault = Sim::Fault::BadCheck;
        storeAliases("传感器名称", simgen::boxAnswer(o.seed, o.records).aliases);
        open(o);
        choose(kBox);
        ui(*w).downloadButton->click();
        waitIdle();
        const simgen::Answer sent = sim->lastAnswer();
        // One error more than simgen reports: the wrong check byte that BadCheck adds.
        QCOMPARE(w->exchange().answerErrorCount(), sent.answerErrors + 1);
        // The index column is removed because skipped readings shift the numbering of the shown
        // rows.
        auto withoutIndex = [](QList<QStringList> rows) {
            for (auto& r : rows)
                r.removeFirst();
            return rows;
        };
        const auto expected = withoutIndex(rowsOf(sent.rows));
        const auto got = withoutIndex(gridRows());
        // At most one reading may be dropped, and the rows shown must be the tail of the expected
        // list.
        QVERIFY(got.size() == expected.size() - 1 || got.size() == expected.size());
        QCOMPARE(got, expected.mid(expected.size() - got.size()));
        // Said on the status bar, not in one more box.
        const QString note = w->findChild<QLabel*>("StatusPanel4")->text();
        // The status panel reports the number of readings left out and the field errors, instead
        // of opening another box.
        QVERIFY2(note.contains(
                     QString("%1条读数因校验或格式错误未显示").arg(expected.size() - got.size())),
                 qPrintable(note));
        QVERIFY2(note.contains("1个字段校验错误"), qPrintable(note));
    }

    void answerWithoutDollar_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("box download") << "download";
        QTest::newRow("clear") << "clear";
        QTest::newRow("read clock") << "read";
    }
    void answerWithoutDollar() {
        QFETCH(QString, command);
        Sim::Options o;
        o.instrument = Sim::Instrument::RecordingBox;
        o.fault = Sim::Fault::NoDollar;
        open(o);
        choose(kBox);
        if (command == "download")
            ui(*w).downloadButton->click();
        else if (command == "clear")
            ui(*w).clearBoxAction->trigger();
        else
            ui(*w).readClockAction->trigger();
        waitIdle();
        QCOMPARE(dialogs->last().text, QString("数据传输错误，请重新下载."));
        QCOMPARE(dialogs->last().caption, QString("错误提示"));
    }

    void emptyBoxAnswer() {
        Sim::Options o;
        o.instrument = Sim::Instrument::RecordingBox;
        open(o);
        // Calls clearBox on the exchange directly, sending the clear without the question dialog.
        w->exchange().clearBox(ui(*w).portBox->currentText()); // the box answers "$!" from now on
        waitIdle();
        choose(kBox);
        ui(*w).downloadButton->click();
        waitIdle();
        QCOMPARE(dialogs->last().text, QString("没有任何数据！"));
        QCOMPARE(dialogs->last().caption, QString("提示信息"));
        // Only the header row is left in the grid.
        QCOMPARE(ui(*w).downloadGrid->gridRowCount(), 1);
    }

    void readClock_data() {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("difference");
        // The box clock reads 10:30:15: 10:32:20 is 2 min 5 s after it and 10:27:55 is 2 min 20 s
        // before it, and both differences are shown without a sign.
        QTest::newRow("box behind") << QTime(10, 32, 20) << "2分5秒";
        QTest::newRow("box ahead") << QTime(10, 27, 55) << "2分20秒";
    }
    void readClock() {
        QFETCH(QTime, now);
        QFETCH(QString, difference);
        Sim::Options o;
        o.instrument = Sim::Instrument::RecordingBox;
        o.boxClock = "20180904103015";
        open(o);
        // The clock is fixed to the box's date, so only the time of day differs.
        Clock::install([now] { return QDateTime(QDate(2018, 9, 4), now); });
        ui(*w).readClockAction->trigger();
        waitIdle();
        QCOMPARE(bytesOf(sim->received()), QByteArray("#00000000D\xC4!"));
        checkLine(B19200);
        QCOMPARE(dialogs->last().caption, QString("记录盒时间"));
        QCOMPARE(dialogs->last().text,
                 "记录盒时间为：2018-09-04 10:30:15\r\r比电脑时间相差：" + difference);
    }

    void setClockSendsTheDefaultTime() {
        Sim::Options o;
        o.instrument = Sim::Instrument::RecordingBox;
        open(o);
        Clock::install([] { return QDateTime(QDate(2018, 9, 4), QTime(13, 5, 22)); });
        ui(*w).setClockAction->trigger();
        // The prompt's default is the fixed clock formatted as yyyy-MM-dd HH:mm:ss.
        QCOMPARE(dialogs->calls[0].defaultText, QString("2018-09-04 13:05:22"));
        QCOMPARE(dialogs->calls[0].text, QString("请输入设定时间               "));
        waitIdle();
        // The digits sent are those of the accepted default, and the simulator's clock takes them
        // over.
        QCOMPARE(bytesOf(sim->received()), QByteArray("#00000000Z20180904130522\xDA!"));
        QCOMPARE(sim->boxClock(), std::string("20180904130522"));
        checkLine(B19200);
        QCOMPARE(dialogs->last().text, QString("设置记录盒时间成功!"));
        QCOMPARE(dialogs->last().caption, QString("成功提示"));
    }

    void setClockRejectsBadTime() {
        open({});
        // Month 13 and day 40 cannot be parsed, so nothing is sent and no exchange starts.
        dialogs->promptWith(QString("2018-13-40 99:00:00"));
        ui(*w).setClockAction->trigger();
        QCOMPARE(dialogs->last().text, QString("时间格式错误，请检查!"));
        QCOMPARE(dialogs->last().caption, QString("错误提示"));
        QCOMPARE(w->exchange().kind(), 0);
        QVERIFY(sim->received().empty());
    }

    void commandOutcomes_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        using F = Sim::Fault;
        // Each command has its own success, failure and timeout texts; a bad check on a clock read
        // gives the transfer error instead of a failure text.
        QTest::newRow("clear ok") << "clear" << int(F::None) << "记录盒内数据清除成功!"
                                  << "成功提示";
        QTest::newRow("clear bad check")
            << "clear" << int(F::BadCheck) << "记录盒内数据清除失败，请重试！"
            << "失败提示";
        QTest::newRow("set bad check") << "set" << int(F::BadCheck) << "设置失败，请再设置一次!"
                                       << "失败提示";
        QTest::newRow("clear silent")
            << "clear" << int(F::Silence) << "清除数据超时，请检查通讯是否正常!"
            << "超时提示";
        QTest::newRow("set silent")
            << "set" << int(F::Silence) << "设置记录盒时间超时，请检查通讯是否正常！"
            << "超时提示";
        QTest::newRow("read silent")
            << "read" << int(F::Silence) << "读取记录盒时间超时，请检查通讯是否正常！"
            << "超时提示";
        QTest::newRow("read bad check") << "read" << int(F::BadCheck) << "数据传输错误，请重新下载."
                                        << "错误提示";
    }
    void commandOutcomes() {
        QFETCH(QString, command);
        QFETCH(int, fault);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        Sim::Options o;
        o.instrument = Sim::Instrument::RecordingBox;
        o.fault = Sim::Fault(fault);
        open(o);
        if (command == "clear")
            ui(*w).clearBoxAction->trigger();
        else if (command == "set")
            ui(*w).setClockAction->trigger();
        else
            ui(*w).readClockAction->trigger();
        // Commands disable the toolbar at once but leave the grid enabled.
        QCOMPARE(ui(*w).toolBar->isEnabled(), false);
        QVERIFY(ui(*w).downloadGrid->isEnabled()); // commands leave the grid alone
        waitIdle();
        QCOMPARE(dialogs->last().text, text);
        QCOMPARE(dialogs->last().caption, caption);
        if (command == "clear")
            QCOMPARE(bytesOf(sim->received()), QByteArray("#00000000G\xC7!"));
    }

    // The clear question warns until the box's readings have been saved in this run.
    void clearQuestionWarnsUntilBoxReadingsAreSaved() {
        Sim::Options o;
        o.instrument = Sim::Instrument::RecordingBox;
        o.records = 5;
        open(o);
        choose(kBox);
        ui(*w).downloadButton->click();
        waitIdle();
        // The question is refused both times, so the clear command never goes out.
        dialogs->answer(Dialogs::Answer::No);
        ui(*w).clearBoxAction->trigger();
        QCOMPARE(dialogs->last().text, kClearQuestion + kNothingSavedLine);
        // Saving the downloaded box rows is what drops the extra line from the next clear
        // question.
        ui(*w).saveAction->trigger();
        QCOMPARE(dialogs->last().text, QString("数据保存完毕!"));
        dialogs->answer(Dialogs::Answer::No);
        ui(*w).clearBoxAction->trigger();
        QCOMPARE(dialogs->last().text, kClearQuestion);
        QVERIFY(sim->received().size() < 20); // only the download's command went out
    }

    // 下载数据 pressed again over rows that were not saved asks first, before the count and
    // before anything is emptied; 否 keeps the grid and sends nothing. Saved or blanked rows
    // are let go without a question.
    void unsavedRowsAreDiscardedOnlyWhenConfirmed_data() {
        QTest::addColumn<int>("instrument");
        QTest::addColumn<QString>("before"); // "", "save" or "blank"
        QTest::addColumn<int>("answer");     // to the question, when it comes
        QTest::addColumn<bool>("asked");
        const int box = int(Sim::Instrument::RecordingBox), tester = int(Sim::Instrument::Tester);
        const int no = int(Dialogs::Answer::No), yes = int(Dialogs::Answer::Yes);
        QTest::newRow("box, not saved, 否") << box << "" << no << true;
        QTest::newRow("box, not saved, 是") << box << "" << yes << true;
        QTest::newRow("tester, not saved, 否 before the count") << tester << "" << no << true;
        QTest::newRow("box, saved") << box << "save" << yes << false;
        QTest::newRow("box, every row blanked") << box << "blank" << yes << false;
    }
    void unsavedRowsAreDiscardedOnlyWhenConfirmed() {
        QFETCH(int, instrument);
        QFETCH(QString, before);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        Sim::Options o;
        o.instrument = Sim::Instrument(instrument);
        o.records = 5;
        open(o);
        const bool tester = o.instrument == Sim::Instrument::Tester;
        choose(tester ? kTester : kBox);
        ui(*w).downloadButton->click();
        waitIdle();
        if (before == "save") {
            ui(*w).saveAction->trigger();
            QCOMPARE(dialogs->last().text, QString("数据保存完毕!"));
        } else if (before == "blank") {
            // Selects every data row and blanks it, so no unsaved content is left.
            ui(*w).downloadGrid->setRowSelect(true);
            ui(*w).downloadGrid->selectRows(1, ui(*w).downloadGrid->gridRowCount() - 1);
            ui(*w).blankRowAction->trigger();
        }
        const QList<QStringList> rows = gridRows();
        QCOMPARE(rows.size(), 5);
        const size_t sent = sim->received().size();

        // Calls from the first download are dropped, so calls.first() is the second click's first
        // dialog.
        dialogs->clear();
        if (asked)
            dialogs->answer(Dialogs::Answer(answer));
        ui(*w).downloadButton->click();
        QStringList questions;
        for (const ScriptedDialogs::Call& c : dialogs->calls)
            if (c.text == kDiscardQuestion)
                questions << c.caption;
        QCOMPARE(questions, asked ? QStringList{"警告"} : QStringList());
        if (asked) {
            QCOMPARE(dialogs->calls.first().text, kDiscardQuestion);
            QCOMPARE(dialogs->calls.first().buttons, Dialogs::Buttons::YesNo);
            QCOMPARE(dialogs->calls.first().icon, Dialogs::Icon::Warning);
        }
        // After No, only the question was shown, the grid kept its rows and nothing was sent.
        if (Dialogs::Answer(answer) == Dialogs::Answer::No) {
            QCOMPARE(dialogs->calls.size(), 1); // no count prompt, no further question
            QCOMPARE(gridRows(), rows);
            QTest::qWait(50);
            QCOMPARE(sim->received().size(), sent);
            QCOMPARE(w->exchange().kind(), 0);
            return;
        }
        waitIdle();
        // answered() of 2 means the second download reached the simulator and was answered.
        QCOMPARE(sim->answered(), 2);
        // Five rows again: the new download replaced the old rows instead of adding to them.
        QCOMPARE(gridRows().size(), 5);
    }

    // The port box lists the simulator's port by its full name, wide enough to read it,
    // and selects the port of the last exchange at the next start.
    void lastPortIsRememberedAndShownInFull() {
        Sim::Options o;
        o.instrument = Sim::Instrument::RecordingBox;
        sim = std::make_unique<Sim>(o);
        QVERIFY2(sim->start(), sim->error().c_str());
        // A name made from kSimulatorPortPrefix, which linkAs points at the simulator's terminal,
        // so it is expected in the window's port list.
        const QString link = QString::fromLatin1(kSimulatorPortPrefix) + "29";
        QVERIFY(sim->linkAs(link.toStdString()));
        {
            MainWindow first(dir->path());
            QComboBox* box = ui(first).portBox;
            const int at = box->findText(link);
            QVERIFY(at >= 0);
            // The box must be at least the name's pixel width plus 20, so the full name fits.
            QVERIFY(box->width() >= box->fontMetrics().horizontalAdvance(link) + 20);
            box->setCurrentIndex(at);
            ui(first).readClockAction->trigger();
            QVERIFY(TestSupport::waitFor([&] { return first.exchange().isIdle(); }));
            // After the exchange, the port it used is written under the start-up settings of the
            // settings file.
            QCOMPARE(SettingsFile(dir->file("系统配置.ini")).readString("开启参数", "通讯口"),
                     link);
        }
        // A second window built on the same directory must select the remembered port at start.
        MainWindow second(dir->path());
        QCOMPARE(ui(second).portBox->currentText(), link);
    }

    void clearRefusedSendsNothing() {
        Sim::Options o;
        o.instrument = Sim::Instrument::RecordingBox;
        open(o);
        dialogs->answer(Dialogs::Answer::No);
        ui(*w).clearBoxAction->trigger();
        QCOMPARE(dialogs->last().text, kClearQuestion + kNothingSavedLine);
        QCOMPARE(dialogs->last().icon, Dialogs::Icon::Warning);
        QTest::qWait(50);
        QVERIFY(sim->received().empty());
        QCOMPARE(w->exchange().kind(), 0);
    }

    void commandOnPortThatCannotOpenEndsAtOnce() {
        open({});
        ui(*w).portBox->addItem("/dev/ttyUSB_none");
        ui(*w).portBox->setCurrentIndex(ui(*w).portBox->count() - 1);
        ui(*w).readClockAction->trigger();
        waitIdle(0);
        // A command on a port that cannot open shows this text with an error icon, unlike the
        // download's message.
        QCOMPARE(dialogs->last().text, QString("Error opening serial port"));
        QCOMPARE(dialogs->last().icon, Dialogs::Icon::Error);
    }
};

int main(int argc, char** argv) {
    // The program's Application is created before the test object so the window can be built;
    // qExec then runs each slot between init and cleanup.
    Application app(argc, argv);
    ExchangeTest t;
    return QTest::qExec(&t, argc, argv);
}
#include "exchange_test.moc"
