// From the instrument to an amended result, the way a user gets there: surveys downloaded
// from the simulator through the main window and saved into mb, one pair chosen and computed
// into md in the processing window, then queried in the result query window, one survey
// reversed on the chart and the amendment saved back into md.
#include "InstrumentSim.h"
#include "app/MainWindow.h"
#include "common/SettingsFile.h"
#include "processing/ProcessingWindow.h"
#include "query/ResultQueryWindow.h"
#include "store/Database.h"
#include "support/MainWindowUi.h"
#include "support/SimSurveyPair.h"
#include "support/TestSupport.h"
#include "ui/StringGrid.h"

using TestSupport::ui;

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <algorithm>

namespace {
constexpr int kSurveys = 4;
// Columns of the processing window's survey list.
constexpr int kNumberColumn = 1, kTimeColumn = 2, kRemarkColumn = 5;
} // namespace

class QueryEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void downloadPairQueryReverseSave() {
        // An answer with two surveys over the same depth range, for the user to pair.
        const SimSurveyPair::Choice c = SimSurveyPair::choose(kSurveys);
        QVERIFY(c.seed != 0);
        TestSupport::ProgramDir dir;
        ScriptedDialogs dialogs;
        InstrumentSim::Options o;
        o.instrument = InstrumentSim::Instrument::Inclinometer;
        o.seed = c.seed;
        o.surveys = kSurveys;
        o.chunk = 512;
        InstrumentSim sim(o);
        QVERIFY2(sim.start(), sim.error().c_str());

        MainWindow main(dir.path());
        {
            Exchange::Intervals fast = main.exchange().intervals();
            fast.quiet = 300;
            main.exchange().setIntervals(fast);
        }
        main.show();
        TestSupport::chooseSurveyDownload(main, QString::fromStdString(sim.portPath()));
        ui(main).downloadButton->click();
        QVERIFY(TestSupport::waitFor([&] { return main.exchange().isIdle(); }, 20000));
        QVERIFY(ui(main).downloadGrid->gridRowCount() > 2);
        ui(main).saveAction->trigger();

        // The borehole the pair is filed under.
        Database& db = main.database();
        db.ExecSQL1("insert into ma(ma01,ma02) values(?,?),(?,?)",
                    {"E2E孔", c.first.number, "E2E孔", c.second.number});

        // Pair and compute in the processing window, the earlier survey as the 0° pass.
        const QString number0 = c.first.number, time0 = c.first.time;
        const QString number180 = c.second.number, time180 = c.second.time;
        {
            ProcessingWindow processing(dir.path(), main.settings(), &main);
            processing.show();
            processing.findChild<QPushButton*>("BitTimeEnter")->click();
            auto* list = processing.findChild<StringGrid*>("StringGrid1");
            int first = 0, second = 0;
            for (int r = 1; r < list->gridRowCount(); ++r) {
                if (list->cell(kNumberColumn, r) == number0 && list->cell(kTimeColumn, r) == time0)
                    first = r;
                if (list->cell(kNumberColumn, r) == number180 &&
                    list->cell(kTimeColumn, r) == time180)
                    second = r;
            }
            QVERIFY(first && second);
            QCOMPARE(list->cell(kRemarkColumn, first), QString("数据正常"));

            dialogs.clear();
            QLineEdit* partner = processing.partnerBox(first);
            QVERIFY(partner);
            QTest::keyClicks(partner, QString::number(second));
            QTest::keyClick(partner, Qt::Key_Return);
            QCOMPARE(processing.partnerText(second), QString::number(first));
            QComboBox* hole = processing.holeNameBox(first);
            QVERIFY(hole);
            hole->setCurrentIndex(hole->findText("E2E孔"));
            QCOMPARE(processing.holeNameOf(second), QString("E2E孔"));
            processing.findChild<QPushButton*>("BitOK")->click();
            QCOMPARE(dialogs.calls.size(), 1);
            QVERIFY2(dialogs.last().text.startsWith("数据处理完成！"),
                     qPrintable(dialogs.last().text));
            processing.close();
        }

        db.OpenSQL1("select count(*) from md where holename<>? or number0<>? or time0<>? or "
                    "number180<>? or time180<>?",
                    {"E2E孔", number0, time0, number180, time180});
        QCOMPARE(db.field(0).toInt(), 0);
        db.OpenSQL1("select depth,addx,addy,sumx,sumy from md order by depth");
        QList<QList<double>> before;
        for (; !db.eof(); db.next())
            before << QList<double>{db.field(0).toDouble(), db.field(1).toDouble(),
                                    db.field(2).toDouble(), db.field(3).toDouble(),
                                    db.field(4).toDouble()};
        // One row per depth that both passes read.
        const int rows = int(before.size());
        QCOMPARE(rows, int(std::count_if(
                           c.first.readings.cbegin(), c.first.readings.cend(),
                           [&](const auto& r) { return c.second.readings.count(r.first) > 0; })));
        QVERIFY(rows >= 3);
        // A reversal that changes nothing would prove nothing.
        QVERIFY(
            std::any_of(before.cbegin(), before.cend(), [](const auto& r) { return r[1] != 0; }));

        dialogs.clear();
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

        db.OpenSQL1("select depth,addx,addy,sumx,sumy,number0,time0,number180,time180,holename "
                    "from md order by depth");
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
            QCOMPARE(db.field(9).toString(), QString("E2E孔"));
        }
        query.close();
        sim.stop();
    }
};

QTEST_MAIN(QueryEndToEndTest)
#include "query_endtoend_test.moc"
