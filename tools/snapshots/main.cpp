// ui-snapshots OUTDIR: a tester download from the simulator into the main window,
// then pictures of the main window, the alias window, the about window, an
// inclinometer survey download, and the sensor query window's table and curves of
// three sensors over a month. The user manual is illustrated with these pictures.
#include "InstrumentSim.h"
#include "app/Application.h"
#include "app/TFrmAbout.h"
#include "app/TFrmMain.h"
#include "app/TfrmSensorName.h"
#include "common/SettingsFile.h"
#include "sensorquery/TFrmqueryF.h"
#include "store/Database.h"
#include "store/Transaction.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
    Application app(argc, argv);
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

    TFrmMain w(dir.path());
    w.Link().intervals.quiet = 300;
    w.ComboBox1->addItem(QString::fromStdString(sim.portPath()));
    w.ComboBox1->setCurrentIndex(w.ComboBox1->count() - 1);
    w.show();
    w.ComboBox2->setCurrentText("QLTV-180RS综合测试仪");
    emit w.ComboBox2->textActivated(w.ComboBox2->currentText());
    w.BitBtn1->click();
    TestSupport::waitFor([&] { return w.Link().DownloadKind == 0; }, 10000);
    TestSupport::waitFor([] { return false; }, 300); // let the grid paint
    w.grab().save(out + "/main-window.png");

    TfrmSensorName alias(1, w.Db(), w.Settings(), &w);
    alias.show();
    TestSupport::waitFor([] { return false; }, 200);
    alias.grab().save(out + "/alias-window.png");
    alias.close();

    TFrmAbout about(&w);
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
    w.ComboBox1->addItem(QString::fromStdString(inclinometer.portPath()));
    w.ComboBox1->setCurrentIndex(w.ComboBox1->count() - 1);
    w.ComboBox2->setCurrentText("QLTV-5200综合测斜仪");
    emit w.ComboBox2->textActivated(w.ComboBox2->currentText());
    w.ComboBox3->setCurrentText("测斜数据");
    emit w.ComboBox3->textActivated(w.ComboBox3->currentText());
    w.BitBtn1->click();
    TestSupport::waitFor([&] { return w.Link().DownloadKind == 0; }, 10000);
    TestSupport::waitFor([] { return false; }, 300);
    w.grab().save(out + "/main-inclinometer.png");
    // Three strain gauges read every six hours through March 2011, one of them named.
    Database& db = w.Db();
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
    w.Settings().writeString("传感器名称", "3001", "北桩");
    TFrmqueryF query(db, w.Settings(), dir.path(), &w);
    query.show();
    TestSupport::waitFor([] { return false; }, 200);
    for (int i = 0; i < query.CheckListBox1->count() && i < 3; ++i)
        query.clickCheck(i, true);
    query.BitDataClick();
    TestSupport::waitFor([] { return false; }, 200);
    query.grab().save(out + "/sensor-table.png");
    query.BitDrawClick();
    TestSupport::waitFor([] { return false; }, 300);
    query.grab().save(out + "/sensor-curves.png");
    std::printf("pictures in %s\n", out.toLocal8Bit().constData());
    return 0;
}
