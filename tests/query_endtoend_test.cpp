// From the instrument to an amended result: surveys downloaded from the simulator through
// the main window and saved into mb, one pair computed into md, then queried in the result
// query window, one survey reversed on the chart and the amendment saved back into md.
//
// The pair is stored by MdFixture::storeFromMb, which writes md exactly as the processing
// window's pair computation does (vertical pairing); the processing window takes its place
// here once it exists.
#include "InstrumentSim.h"
#include "app/MainWindow.h"
#include "common/SettingsFile.h"
#include "query/ResultQueryWindow.h"
#include "store/Database.h"
#include "support/MainWindowUi.h"
#include "support/MdFixture.h"
#include "support/TestSupport.h"

using TestSupport::ui;

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QtTest>

class QueryEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void downloadPairQueryReverseSave() {
        TestSupport::ProgramDir dir;
        ScriptedDialogs dialogs;
        InstrumentSim::Options o;
        o.instrument = InstrumentSim::Instrument::Inclinometer;
        o.surveys = 4;
        o.chunk = 512;
        InstrumentSim sim(o);
        QVERIFY2(sim.start(), sim.error().c_str());

        MainWindow main(dir.path());
        {
            Exchange::Intervals fast = main.exchange().intervals();
            fast.quiet = 300;
            main.exchange().setIntervals(fast);
        }
        ui(main).portBox->addItem(QString::fromStdString(sim.portPath()));
        ui(main).portBox->setCurrentIndex(ui(main).portBox->count() - 1);
        main.show();
        ui(main).instrumentBox->setCurrentText("QLTV-5200综合测斜仪");
        emit ui(main).instrumentBox->textActivated(ui(main).instrumentBox->currentText());
        ui(main).dataTypeBox->setCurrentText("测斜数据");
        emit ui(main).dataTypeBox->textActivated(ui(main).dataTypeBox->currentText());
        ui(main).downloadButton->click();
        QVERIFY(TestSupport::waitFor([&] { return main.exchange().isIdle(); }, 20000));
        QVERIFY(ui(main).downloadGrid->gridRowCount() > 2);
        ui(main).saveAction->trigger();

        // The first two surveys in time order make the pair, as a user pairs them.
        Database& db = main.database();
        db.OpenSQL1("select distinct sensorno,meatime from mb order by meatime,sensorno");
        QVERIFY(db.recordCount() >= 2);
        const QString number0 = db.field("sensorno").toString();
        const QString time0 = db.field("meatime").toString();
        db.next();
        const QString number180 = db.field("sensorno").toString();
        const QString time180 = db.field("meatime").toString();
        const int rows = MdFixture::storeFromMb(db, "E2E孔", number0, time0, number180, time180);
        QVERIFY(rows > 0);
        db.OpenSQL1("select depth,addx,addy,sumx,sumy from md order by depth");
        QList<QList<double>> before;
        for (; !db.eof(); db.next())
            before << QList<double>{db.field(0).toDouble(), db.field(1).toDouble(),
                                    db.field(2).toDouble(), db.field(3).toDouble(),
                                    db.field(4).toDouble()};

        ResultQueryWindow query(dir.path(), main.settings(), &main);
        query.show();
        query.findChild<QComboBox*>("ComboBox1")->setEditText("E2E孔");
        // The hole's period ends at the midnight nearest its last survey; take whole days.
        auto* end = query.findChild<QDateTimeEdit*>("DatePEnd");
        end->setDateTime(end->dateTime().addDays(1));
        query.findChild<QPushButton*>("BitBtn3")->click();
        QCOMPARE(query.chartData().surveys.size(), size_t(1));
        QCOMPARE(int(query.chartData().surveys[0].depths.size()), rows);
        query.findChild<QCheckBox*>("reverseX0")->click();
        query.findChild<QAction*>("tb_csavedata")->trigger();
        QCOMPARE(dialogs.last().text, QString("修改后的数据已保存！"));

        db.OpenSQL1("select depth,addx,addy,sumx,sumy,number0,time0,number180,time180 from md "
                    "order by depth");
        QCOMPARE(db.recordCount(), rows);
        for (int i = 0; !db.eof(); db.next(), ++i) {
            QCOMPARE(db.field(0).toDouble(), before[i][0]);
            QCOMPARE(db.field(1).toDouble(), -before[i][1]);
            QCOMPARE(db.field(2).toDouble(), before[i][2]);
            QCOMPARE(db.field(3).toDouble(), before[i][3]);
            QCOMPARE(db.field(4).toDouble(), before[i][4]);
            QCOMPARE(db.field(5).toString(), number0);
            QCOMPARE(db.field(6).toString(), time0);
            QCOMPARE(db.field(7).toString(), number180);
            QCOMPARE(db.field(8).toString(), time180);
        }
        query.close();
        sim.stop();
    }
};

QTEST_MAIN(QueryEndToEndTest)
#include "query_endtoend_test.moc"
