// ui-snapshots OUTDIR: a tester download from the simulator into the main window,
// then pictures of the main window, the alias window, the about window and the
// sensor query window's curves of three sensors over a month.
#include "InstrumentSim.h"
#include "app/Application.h"
#include "app/TFrmAbout.h"
#include "app/TFrmMain.h"
#include "app/TfrmSensorName.h"
#include "common/SettingsFile.h"
#include "sensorquery/SensorQueryWindow.h"
#include "store/Database.h"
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
    // Three strain gauges read every six hours through March 2011, one of them named.
    Database& db = w.Db();
    db.ExecSQL1("delete from mc");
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
    w.Settings().writeString("传感器名称", "3001", "北桩");
    SensorQueryWindow query(db, w.Settings(), dir.path(), &w);
    query.show();
    TestSupport::waitFor([] { return false; }, 200);
    const int sensors = query.findChild<QListWidget*>("CheckListBox1")->count();
    for (int i = 0; i < sensors && i < 3; ++i)
        query.setTicked(i, true);
    query.findChild<QPushButton*>("BitDraw")->click();
    TestSupport::waitFor([] { return false; }, 300);
    query.grab().save(out + "/sensor-curves.png");
    std::printf("pictures in %s\n", out.toLocal8Bit().constData());
    return 0;
}
