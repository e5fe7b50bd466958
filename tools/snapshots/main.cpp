// ui-snapshots OUTDIR: a tester download from the simulator into the main window,
// then pictures of the main window, the alias window and the about window.
#include "InstrumentSim.h"
#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/TFrmAbout.h"
#include "app/TFrmMain.h"
#include "app/TfrmSensorName.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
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
    std::printf("pictures in %s\n", out.toLocal8Bit().constData());
    return 0;
}
