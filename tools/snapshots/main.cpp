// ui-snapshots OUTDIR: a day of site readings downloaded from the simulated tester into
// the main window, with the count prompt, the "connected?" question and the download
// notice with its stop button on the way; the alias and borehole windows, the about
// window, an inclinometer survey download, the recording box's clock dialogs, and the
// sensor query window's table and curves of three sensors over a month. The user
// manual is illustrated with these pictures. The clock is fixed and the simulator's
// pseudo-terminals are shown as /dev/ttyUSB0, so two runs give the same pictures.
#include "InstrumentSim.h"
#include "app/AboutWindow.h"
#include "app/AliasWindow.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "sensorquery/SensorQueryWindow.h"
#include "store/Database.h"
#include "store/Transaction.h"
#include "support/MainWindowUi.h"
#include "support/TestSupport.h"
#include "ui/Translations.h"

using TestSupport::ui;

#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <deque>

namespace {
const QString kShownPort = QStringLiteral("/dev/ttyUSB0");
const QDateTime kNow(QDate(2024, 5, 16), QTime(17, 20, 0));

// Scripted answers, except for the dialogs to be pictured: those are shown for real
// (QtDialogs), taken a picture of, and answered with their default.
class PicturingDialogs : public ScriptedDialogs {
public:
    explicit PicturingDialogs(QString out) : out_(std::move(out)) {}
    void pictureNext(const QString& file) { pending_.push_back(file); }
    // Text shown in place of a simulator's pseudo-terminal.
    void showPortAs(const QString& real) { ports_.insert(real, kShownPort); }

    Answer message(const QString& text, const QString& caption, Buttons buttons,
                   Icon icon) override {
        if (pending_.empty())
            return ScriptedDialogs::message(text, caption, buttons, icon);
        takeWhenShown(buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::Ok);
        return QtDialogs().message(shown(text), caption, buttons, icon);
    }
    std::optional<QString> prompt(const QString& caption, const QString& label,
                                  const QString& defaultText) override {
        if (pending_.empty())
            return ScriptedDialogs::prompt(caption, label, defaultText);
        takeWhenShown(QMessageBox::Ok);
        return QtDialogs().prompt(caption, label, defaultText);
    }

private:
    QString shown(QString text) const {
        for (auto it = ports_.cbegin(); it != ports_.cend(); ++it)
            text.replace(it.key(), it.value());
        return text;
    }
    void takeWhenShown(QMessageBox::StandardButton press) {
        const QString file = out_ + u'/' + pending_.front();
        pending_.pop_front();
        QTimer::singleShot(300, [file, press] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            dialog->grab().save(file);
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                box->button(press)->click();
            else if (auto* input = qobject_cast<QDialog*>(dialog))
                input->accept();
        });
    }

    QString out_;
    std::deque<QString> pending_;
    QHash<QString, QString> ports_;
};

void settle(int ms = 300) {
    TestSupport::waitFor([] { return false; }, ms);
}

// A simulated instrument on a pseudo-terminal, chosen in the port box.
bool attach(MainWindow& w, InstrumentSim& sim, PicturingDialogs& dialogs) {
    if (!sim.start()) {
        std::fprintf(stderr, "%s\n", sim.error().c_str());
        return false;
    }
    const QString port = QString::fromStdString(sim.portPath());
    dialogs.showPortAs(port);
    ui(w).portBox->addItem(port);
    ui(w).portBox->setCurrentIndex(ui(w).portBox->count() - 1);
    return true;
}

// The pseudo-terminal's name in the port box replaced for the picture.
void grabWithShownPort(MainWindow& w, const QString& file) {
    QComboBox* box = ui(w).portBox;
    const QString real = box->currentText();
    box->setItemText(box->currentIndex(), kShownPort);
    settle(100);
    w.grab().save(file);
    box->setItemText(box->currentIndex(), real);
}

void choose(QComboBox* box, const QString& text) {
    box->setCurrentText(text);
    emit box->textActivated(text);
}

InstrumentSim::Options siteOptions(InstrumentSim::Instrument instrument) {
    InstrumentSim::Options o;
    o.instrument = instrument;
    o.siteData = true;
    o.records = 96;
    o.surveys = 2;
    o.chunk = 1024;
    return o;
}
} // namespace

int main(int argc, char** argv) {
    Application app(argc, argv);
    // A blinking text cursor would be caught on or off by chance: no blinking.
    QApplication::setCursorFlashTime(0);
    installChineseTranslations(app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(out);
    Clock::install([] { return kNow; });
    TestSupport::ProgramDir dir;
    PicturingDialogs dialogs(out);

    InstrumentSim tester(siteOptions(InstrumentSim::Instrument::Tester));
    SettingsFile settings(dir.file("系统配置.ini"));
    for (const auto& [number, alias] : simgen::siteSensorAnswer(96).aliases)
        settings.writeString("传感器名称", QString::fromStdString(number),
                             QString::fromStdString(alias));
    for (const auto& [number, hole] :
         {std::pair{"000301", "CX-3"}, {"000302", "CX-3"}, {"000305", "CX-5"}, {"000306", "CX-6"}})
        settings.writeString("测孔名称", QString::fromLatin1(number), QString::fromUtf8(hole));

    MainWindow w(dir.path());
    Exchange::Intervals fast = w.exchange().intervals();
    fast.quiet = 300;
    w.exchange().setIntervals(fast);
    if (!attach(w, tester, dialogs))
        return 1;
    w.show();
    choose(ui(w).instrumentBox, "QLTV-180RS综合测试仪");

    // The download as a user meets it: the count, the question, then the rows.
    dialogs.pictureNext("download-count.png");
    dialogs.pictureNext("download-question.png");
    ui(w).downloadButton->click();
    TestSupport::waitFor([&] { return w.exchange().isIdle(); }, 10000);
    settle();
    grabWithShownPort(w, out + "/main-window.png");

    // The notice while a download runs: an instrument that stops half-way.
    InstrumentSim::Options halfOptions = siteOptions(InstrumentSim::Instrument::Tester);
    halfOptions.fault = InstrumentSim::Fault::StopHalf;
    halfOptions.chunk = 0;
    InstrumentSim half(halfOptions);
    if (!attach(w, half, dialogs))
        return 1;
    Exchange::Intervals patient = fast;
    patient.quiet = 20000;
    w.exchange().setIntervals(patient);
    ui(w).downloadButton->click();
    settle(800);
    grabWithShownPort(w, out + "/download-progress.png");
    w.findChild<QPushButton*>("StopButton")->click();
    TestSupport::waitFor([&] { return w.exchange().isIdle(); }, 5000);
    w.exchange().setIntervals(fast);

    AliasWindow alias(AliasWindow::Mode::SensorNames, w.database(), w.settings(), &w);
    alias.show();
    settle(200);
    alias.grab().save(out + "/alias-window.png");
    alias.close();

    AliasWindow holes(AliasWindow::Mode::Boreholes, w.database(), w.settings(), &w);
    holes.show();
    settle(200);
    holes.grab().save(out + "/borehole-window.png");
    holes.close();

    // As the installed program shows it for a user "zhang".
    AboutWindow about(&w, QStringLiteral("/home/zhang/.local/share/instrument-download/"));
    about.show();
    settle(200);
    about.grab().save(out + "/about-window.png");
    about.close();

    // Both passes of a borehole survey taken with the sliding probe.
    InstrumentSim inclinometer(siteOptions(InstrumentSim::Instrument::Inclinometer));
    if (!attach(w, inclinometer, dialogs))
        return 1;
    choose(ui(w).instrumentBox, "QLTV-5200综合测斜仪");
    choose(ui(w).dataTypeBox, "测斜数据");
    ui(w).downloadButton->click();
    TestSupport::waitFor([&] { return w.exchange().isIdle(); }, 10000);
    settle();
    grabWithShownPort(w, out + "/main-inclinometer.png");

    // The recording box's clock, a little behind the computer's.
    InstrumentSim::Options boxOptions = siteOptions(InstrumentSim::Instrument::RecordingBox);
    boxOptions.boxClock = "20240516171805";
    InstrumentSim box(boxOptions);
    if (!attach(w, box, dialogs))
        return 1;
    choose(ui(w).instrumentBox, "信号自动记录盒");
    dialogs.pictureNext("box-clock.png");
    ui(w).readClockAction->trigger();
    TestSupport::waitFor([&] { return w.exchange().isIdle(); }, 10000);
    dialogs.pictureNext("box-set-clock.png");
    ui(w).setClockAction->trigger();
    TestSupport::waitFor([&] { return w.exchange().isIdle(); }, 10000);
    settle();

    // Three anchor load cells read every six hours through March 2011, one of them named.
    Database& db = w.database();
    db.ExecSQL1("delete from mc");
    Transaction tx(db); // one disk sync for the month, not one per reading
    for (int s = 0; s < 3; ++s)
        for (int h = 0; h < 31 * 24; h += 6) {
            const QDateTime t(QDate(2011, 3, 1).addDays(h / 24), QTime(h % 24, 0));
            const double v = 12 + 6 * s + 4 * std::sin(h / 60.0 + s) + h / 200.0;
            db.ExecSQL1("insert into mc (sensorno,meatime,sensortype,sensorname,data1,unit1,"
                        "data2,unit2,temper) values (?,?,?,?,?,?,?,?,?)",
                        {QString("300%1").arg(s + 1), t, "QLLC-05", "穿心力传感器",
                         QString::number(v, 'f', 3), "kN", QString::number(v * 10, 'f', 1), "με",
                         "18.5"});
        }
    tx.commit();
    w.settings().writeString("传感器名称", "3001", "北桩");
    SensorQueryWindow query(db, w.settings(), dir.path(), &w);
    query.show();
    settle(200);
    const int sensors = query.findChild<QListWidget*>("CheckListBox1")->count();
    for (int i = 0; i < sensors && i < 3; ++i)
        query.setTicked(i, true);
    query.findChild<QPushButton*>("BitData")->click();
    settle(200);
    query.grab().save(out + "/sensor-table.png");
    query.findChild<QPushButton*>("BitDraw")->click();
    settle();
    query.grab().save(out + "/sensor-curves.png");
    for (const auto& c : dialogs.calls)
        std::printf("asked: %s %s\n", qPrintable(c.caption), qPrintable(c.text));
    std::printf("pictures in %s\n", out.toLocal8Bit().constData());
    return 0;
}
