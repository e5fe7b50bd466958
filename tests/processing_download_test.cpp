// From the instrument to the results: inclinometer surveys downloaded from the simulator
// through the main window and saved, then paired and computed in the processing window.
#include "InstrumentSim.h"
#include "app/MainWindow.h"
#include "common/Clock.h"
#include "common/NumberText.h"
#include "processing/PairComputation.h"
#include "processing/ProcessingWindow.h"
#include "store/Database.h"
#include "store/StoreTime.h"
#include "support/MainWindowUi.h"
#include "support/SimSurveyPair.h"
#include "support/SurveyFixture.h"
#include "support/TestSupport.h"

using TestSupport::ui;
#include "ui/StringGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <map>
#include <memory>

namespace {

// The simulator is asked for this many surveys, and SimSurveyPair::choose picks its pair among the
// same count, so the chosen pair is among those downloaded.
constexpr int kSurveys = 6;

} // namespace

class ProcessingDownloadTest : public QObject {
    Q_OBJECT

private slots:
    // Replaces the fixed clock that the test installs, so a later test does not run at that
    // moment.
    void cleanup() { Clock::install({}); }

    void downloadSavePairCompute() {
        const SimSurveyPair::Choice c = SimSurveyPair::choose(kSurveys);
        // The pair's expected readings are used below as the simulator's output, which holds only
        // when the simulator runs with this same seed.
        QVERIFY(c.seed != 0);
        TestSupport::ProgramDir dir;
        ScriptedDialogs dialogs;
        Clock::install([] { return QDateTime(QDate(2026, 12, 12), QTime(9, 0)); });

        InstrumentSim::Options o;
        o.instrument = InstrumentSim::Instrument::Inclinometer;
        o.seed = c.seed;
        o.surveys = kSurveys;
        InstrumentSim sim(o);
        QVERIFY2(sim.start(), sim.error().c_str());
        MainWindow main(dir.path());
        main.exchange().setIntervals({600, 1500, 1500, 1500, 20});
        main.show();
        TestSupport::chooseSurveyDownload(main, QString::fromStdString(sim.portPath()));
        ui(main).downloadButton->click();
        // The download runs through the exchange; the test waits up to 8000 ms for it to go idle
        // before checking the final dialog.
        QVERIFY(TestSupport::waitFor([&] { return main.exchange().isIdle(); }, 8000));
        QCOMPARE(dialogs.last().text, QString("数据下载完毕！"));
        ui(main).saveAction->trigger();
        // Grouping both points under 北孔 in ma lets the processing window offer that hole name; the
        // stored rows are later checked for 北孔, so index 0 of the hole box must be it.
        main.database().ExecSQL1("insert into ma(ma01,ma02) values(?,?),(?,?)",
                                 {"北孔", c.first.number, "北孔", c.second.number});

        ProcessingWindow w(dir.path(), main.settings(), &main);
        w.show();
        w.findChild<QPushButton*>("BitTimeEnter")->click();
        auto* list = w.findChild<StringGrid*>("StringGrid1");
        int first = 0, second = 0;
        // Row 0 is skipped; column 1 holds the point number and column 2 the time, and the 0°
        // survey must be listed before its 180° partner.
        for (int r = 1; r < list->gridRowCount(); ++r) {
            if (list->cell(1, r) == c.first.number && list->cell(2, r) == c.first.time)
                first = r;
            if (list->cell(1, r) == c.second.number && list->cell(2, r) == c.second.time)
                second = r;
        }
        QVERIFY(first && second && first < second);
        QCOMPARE(list->cell(5, first), QString("数据正常"));

        dialogs.clear();
        // Typing the partner's row number and pressing Return pairs both ways: the partner row
        // then shows this row's number.
        QLineEdit* box = w.partnerBox(first);
        QTest::keyClicks(box, QString::number(second));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(w.partnerText(second), QString::number(first));
        w.holeNameBox(first)->setCurrentIndex(0);
        w.findChild<QPushButton*>("BitOK")->click();
        QVERIFY(dialogs.texts().value(0).startsWith("数据处理完成！"));

        // Expected rows: the depths both surveys hold, deepest first, running sums upward.
        QStringList expected;
        float addx = 0, addy = 0;
        bool deepest = true;
        // Readings are keyed by depth in millimetres, so reverse order walks deepest first; depths
        // the 180° survey lacks are skipped, and the running sum carries on past them.
        for (auto it = c.first.readings.rbegin(); it != c.first.readings.rend(); ++it) {
            const auto other = c.second.readings.find(it->first);
            if (other == c.second.readings.end())
                continue;
            const auto [x0, y0] = it->second;
            const auto [x180, y180] = other->second;
            const float subx = (x0 - x180) / 2, suby = (y0 - y180) / 2;
            addx = deepest ? subx : addx + subx;
            addy = deepest ? suby : addy + suby;
            deepest = false;
            const auto t = [](float v) { return NumberText::fixed(v, 2); };
            expected << NumberText::fixed(it->first / 1000.0, 1) + ' ' + t(subx) + ' ' + t(suby) +
                            ' ' + t(addx) + ' ' + t(addy) + ' ' + t((x0 + x180) / 2) + ' ' +
                            t((y0 + y180) / 2);
        }
        // Two shared depths or more make the running sum add at least once.
        QVERIFY(expected.size() >= 2);
        Database& db = w.database();
        QStringList stored;
        Statement st(db);
        // Rows come back in insertion order, which is expected to be deepest first, like the list
        // built above.
        st.run("select depth,subx,suby,addx,addy,sumx,sumy,holename,number180,time180 from md "
               "where number0=? and time0=? order by rowid",
               {c.first.number, c.first.time});
        while (st.next()) {
            QStringList cells;
            // Depth is written with one decimal and the six computed values with two, matching the
            // expected texts.
            for (int i = 0; i < 7; ++i)
                cells << NumberText::fixed(st.value(i).toDouble(), i == 0 ? 1 : 2);
            stored << cells.join(' ');
            QCOMPARE(st.value(7).toString(), QString("北孔"));
            QCOMPARE(st.value(8).toString(), c.second.number);
            QCOMPARE(st.value(9).toString(), c.second.time);
        }
        QCOMPARE(stored, expected);

        // After the list is reloaded, the 0° survey's remark names its partner and the hole.
        w.findChild<QPushButton*>("BitTimeEnter")->click();
        QCOMPARE(list->cell(5, first),
                 "已处理: " + c.second.number + ' ' + c.second.time + "   北孔");
    }
};

// The windows need a full GUI application, hence QTEST_MAIN rather than the GUI-less variant.
QTEST_MAIN(ProcessingDownloadTest)
#include "processing_download_test.moc"
