// ui-snapshots OUTDIR: a tester download from the simulator into the main window,
// then pictures of the main window, the alias window, the about window, an
// inclinometer survey download, and the sensor query window's table and curves of
// three sensors over a month. The user manual is illustrated with these pictures.
#include "InstrumentSim.h"
#include "app/AboutWindow.h"
#include "app/AliasWindow.h"
#include "app/Application.h"
#include "app/MainWindow.h"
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
#include <QListWidget>
#include <QPushButton>
#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
    Application app(argc, argv);
    installChineseTranslations(app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(out);
    TestSupport::ProgramDir dir;
    ScriptedDialogs dialogs; // answers every question with its default

    InstrumentSim::Options o;
    o.instrument = InstrumentSim::Instrument::Tester;
    o.records = 300;
    o.chunk = 1024;
    InstrumentSim sim(o);
    if (!sim.start()) {
        std::fprintf(stderr, "%s\n", sim.error().c_str());
        return 1;
    }
    SettingsFile settings(dir.file("系统配置.ini"));
    for (const auto& [number, alias] : simgen::sensorAnswer(o.seed, o.records).aliases)
        settings.writeString("传感器名称", QString::fromStdString(number),
                             QString::fromStdString(alias));

    MainWindow w(dir.path());
    Exchange::Intervals fast = w.exchange().intervals();
    fast.quiet = 300;
    w.exchange().setIntervals(fast);
    ui(w).portBox->addItem(QString::fromStdString(sim.portPath()));
    ui(w).portBox->setCurrentIndex(ui(w).portBox->count() - 1);
    w.show();
    ui(w).instrumentBox->setCurrentText("QLTV-180RS综合测试仪");
    emit ui(w).instrumentBox->textActivated(ui(w).instrumentBox->currentText());
    ui(w).downloadButton->click();
    TestSupport::waitFor([&] { return w.exchange().isIdle(); }, 10000);
    TestSupport::waitFor([] { return false; }, 300); // let the grid paint
    w.grab().save(out + "/main-window.png");

    AliasWindow alias(AliasWindow::Mode::SensorNames, w.database(), w.settings(), &w);
    alias.show();
    TestSupport::waitFor([] { return false; }, 200);
    alias.grab().save(out + "/alias-window.png");
    alias.close();

    AboutWindow about(&w);
    about.show();
    TestSupport::waitFor([] { return false; }, 200);
    about.grab().save(out + "/about-window.png");
    about.close();

    // Inclinometer surveys taken with the sliding probe.
    InstrumentSim::Options io;
    io.instrument = InstrumentSim::Instrument::Inclinometer;
    io.surveys = 2;
    io.chunk = 1024;
    InstrumentSim inclinometer(io);
    if (!inclinometer.start()) {
        std::fprintf(stderr, "%s\n", inclinometer.error().c_str());
        return 1;
    }
    ui(w).portBox->addItem(QString::fromStdString(inclinometer.portPath()));
    ui(w).portBox->setCurrentIndex(ui(w).portBox->count() - 1);
    ui(w).instrumentBox->setCurrentText("QLTV-5200综合测斜仪");
    emit ui(w).instrumentBox->textActivated(ui(w).instrumentBox->currentText());
    ui(w).dataTypeBox->setCurrentText("测斜数据");
    emit ui(w).dataTypeBox->textActivated(ui(w).dataTypeBox->currentText());
    ui(w).downloadButton->click();
    TestSupport::waitFor([&] { return w.exchange().isIdle(); }, 10000);
    TestSupport::waitFor([] { return false; }, 300);
    w.grab().save(out + "/main-inclinometer.png");
    // Three strain gauges read every six hours through March 2011, one of them named.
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
    TestSupport::waitFor([] { return false; }, 200);
    const int sensors = query.findChild<QListWidget*>("CheckListBox1")->count();
    for (int i = 0; i < sensors && i < 3; ++i)
        query.setTicked(i, true);
    query.findChild<QPushButton*>("BitData")->click();
    TestSupport::waitFor([] { return false; }, 200);
    query.grab().save(out + "/sensor-table.png");
    query.findChild<QPushButton*>("BitDraw")->click();
    TestSupport::waitFor([] { return false; }, 300);
    query.grab().save(out + "/sensor-curves.png");
    std::printf("pictures in %s\n", out.toLocal8Bit().constData());
    return 0;
}
