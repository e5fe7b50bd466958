// The sensor query window's selection, period, table, deletion and export, on a real
// database in a temporary program folder with scripted dialogs.
#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "ui/SheetExport.h"
#include "sensorquery/SensorQuery.h"
#include "sensorquery/TFrmqueryF.h"
#include "store/Database.h"
#include "support/TestSupport.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
const QString kIni = QStringLiteral("系统配置.ini");
const QString kNames = QStringLiteral("传感器名称");

QDateTime at(const QString& text) {
    QDateTime dt = QDateTime::fromString(text, "yyyy-MM-dd HH:mm");
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}
} // namespace

class SensorQueryWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir exports;
    QString python;
    QStringList opened;
    std::unique_ptr<TestSupport::ProgramDir> dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<ScriptedDialogs> dialogs;

    void add(const QString& no, const QString& time, const QString& data1 = "1.0",
             const QString& unit1 = "mm", const QString& data2 = "2.0",
             const QString& unit2 = "kN") {
        db->ExecSQL1("insert into mc(sensorno,meatime,sensortype,sensorname,data1,unit1,data2,"
                     "unit2,temper) values(?,?,?,?,?,?,?,?,?)",
                     {no, time, "JMZX-215", "应变计", data1, unit1, data2, unit2, "20.5"});
    }
    int count(const QString& where = "1=1") {
        db->OpenSQL1("select count(*) as n from mc where " + where);
        return db->field("n").toInt();
    }
    std::unique_ptr<TFrmqueryF> open() {
        auto w = std::make_unique<TFrmqueryF>(*db, *settings, dir->path());
        w->show();
        return w;
    }
    static int itemIndex(const TFrmqueryF& w, const QString& text, int nth = 0) {
        for (int i = 0; i < w.CheckListBox1->count(); ++i)
            if (w.CheckListBox1->item(i)->text() == text && nth-- == 0)
                return i;
        return -1;
    }
    static void tick(TFrmqueryF& w, const QString& text, int nth = 0) {
        const int i = itemIndex(w, text, nth);
        QVERIFY2(i >= 0, qPrintable(text));
        w.clickCheck(i, true);
    }
    static QStringList column(const TFrmqueryF& w, int col) {
        QStringList out;
        for (int r = 1; r < w.StringGrid1->gridRowCount(); ++r)
            out << w.StringGrid1->cell(col, r);
        return out;
    }
    static void setPeriod(TFrmqueryF& w, const QString& start, const QString& end) {
        w.DatePStart->setDateTime(at(start));
        w.DatePEnd->setDateTime(at(end));
    }

private slots:
    void initTestCase() {
        QVERIFY(exports.isValid());
        qputenv("TMPDIR", QFile::encodeName(exports.path()));
        Clock::install([] { return QDateTime(QDate(2021, 6, 15), QTime(10, 30)); });
        Spreadsheet::installOpener([this](const QString& path) {
            opened << path;
            return true;
        });
        python = TestSupport::pythonWithOpenpyxl();
    }
    void cleanupTestCase() {
        Spreadsheet::installOpener({});
        Clock::install({});
    }
    void init() {
        dir = std::make_unique<TestSupport::ProgramDir>();
        db = std::make_unique<Database>();
        QVERIFY(db->open(dir->path()));
        settings = std::make_unique<SettingsFile>(dir->file(kIni));
        dialogs = std::make_unique<ScriptedDialogs>();
        TFrmqueryF::runState() = {};
        opened.clear();
    }
    void cleanup() {
        dialogs.reset();
        settings.reset();
        db.reset();
        dir.reset();
    }

    void checkListShowsNamesInNumberOrder() {
        add("3002", "2021-01-01 08:00:00");
        add("3001", "2021-01-02 08:00:00");
        add(" 3003", "2021-01-03 08:00:00");
        add("3004", "2021-01-04 08:00:00");
        QVERIFY(settings->writeString(kNames, "3001", "北桩"));
        QVERIFY(settings->writeString(kNames, "3003", "南桩")); // found with the number trimmed
        QVERIFY(settings->writeString(kNames, "3004", ""));     // empty name: the number
        auto w = open();
        QStringList items;
        for (int i = 0; i < w->CheckListBox1->count(); ++i) {
            items << w->CheckListBox1->item(i)->text();
            QCOMPARE(w->CheckListBox1->item(i)->checkState(), Qt::Unchecked);
        }
        QCOMPARE(items, (QStringList{"南桩", "北桩", "3002", "3004"}));
        QCOMPARE(w->windowTitle(), QString("非测斜仪数据查询"));
        QCOMPARE(w->StringGrid1->colCount(), 10);
        QCOMPARE(w->StringGrid1->cell(1, 0), QString("         传感器编号"));
        QCOMPARE(w->StringGrid1->colWidth(1), 120);
        QCOMPARE(w->StringGrid1->colWidth(4), 100);
        QVERIFY(w->RB2->isChecked());
        QCOMPARE(w->Edit3->text(), QString("℃"));
        QVERIFY(!w->tb_grid->isEnabled() && !w->tb_ZB->isEnabled() && !w->tb_save->isEnabled());
        QVERIFY(!w->tb_excel->isEnabled());
        QVERIFY(w->ToolButton1->isEnabled());
        // Before any tick the pickers show today.
        QCOMPARE(w->DatePStart->date(), QDate(2021, 6, 15));
        QCOMPARE(w->DatePEnd->date(), QDate(2021, 6, 15));

        tick(*w, "北桩");
        tick(*w, "3002");
        w->BitDataClick();
        QCOMPARE(column(*w, 1), (QStringList{"北桩", "3002"}));
        QCOMPARE(column(*w, 0), (QStringList{"1", "2"}));
    }

    void resolution_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("a number with readings is itself") << "3001" << QStringList{"3001"};
        QTest::newRow("a shared name gives every number in file order")
            << "桩A" << QStringList{"3005", "3002"};
        QTest::newRow("a name that is also a stored number is that number")
            << "B7" << QStringList{"B7"};
        QTest::newRow("names compare exactly") << "桩a" << QStringList{};
        QTest::newRow("nothing") << "9999" << QStringList{};
    }
    void resolution() {
        QFETCH(QString, item);
        add("3001", "2021-01-01 08:00:00");
        add("B7", "2021-01-01 08:00:00");
        QVERIFY(settings->writeString(kNames, "3005", "桩A"));
        QVERIFY(settings->writeString(kNames, "3002", "桩A"));
        QVERIFY(settings->writeString(kNames, "3009", "B7"));
        const SensorQuery::SensorNames names(*settings);
        QTEST(SensorQuery::resolve(*db, names, item), "numbers");
    }

    // Two numbers share a name: the period covers both, the table only the first.
    void sharedNameSpansBothListsFirst() {
        QVERIFY(settings->writeString(kNames, "3001", "桩A"));
        QVERIFY(settings->writeString(kNames, "3002", "桩A"));
        for (int d = 5; d <= 10; ++d)
            add("3001", QString("2021-01-%1 08:00:00").arg(d, 2, 10, QChar('0')), "1.0", "με");
        add("3002", "2021-01-01 09:00:00", "5.0", "kPa", "6.0", "Hz");
        add("3002", "2021-01-20 09:00:00", "5.0", "kPa", "6.0", "Hz");
        auto w = open();
        QCOMPARE(w->CheckListBox1->count(), 2);
        tick(*w, "桩A", 1); // the item of 3002
        QCOMPARE(w->DatePStart->date(), QDate(2021, 1, 1));
        QCOMPARE(w->DatePEnd->date(), QDate(2021, 1, 20));
        QCOMPARE(w->Edit1->text(), QString("με")); // the first number's units
        QCOMPARE(w->Edit2->text(), QString("kN"));
        w->BitDataClick();
        QCOMPARE(w->StringGrid1->gridRowCount(), 7);
        QCOMPARE(column(*w, 1), QStringList(6, "桩A"));
        QCOMPARE(w->StringGrid1->cell(2, 1), QString("2021-01-05 08:00:00"));
        QCOMPARE(w->StringGrid1->cell(5, 1), QString("1.0"));
    }

    // A name whose key is written in another letter case than the stored number
    // still lists that sensor's readings.
    void nameKeyInOtherCaseListsReadings() {
        QVERIFY(settings->writeString(kNames, "k1", "北桩"));
        add("K1", "2021-03-01 08:00:00");
        add("K1", "2021-03-02 08:00:00");
        auto w = open();
        tick(*w, "北桩");
        w->BitDataClick();
        QCOMPARE(w->StringGrid1->gridRowCount(), 3);
        QCOMPARE(column(*w, 1), QStringList(2, "北桩"));
    }

    void tickReplacesPeriodAndSelectAllKeepsUnits() {
        add("A", "2021-02-03 08:00:00", "1", "mm", "2", "kN");
        add("A", "2021-02-07 08:00:00", "1", "mm", "2", "kN");
        add("B", "2021-01-10 08:00:00", "1", "m", "2", "MPa");
        add("B", "2021-03-01 23:59:59", "1", "m", "2", "MPa");
        auto w = open();
        setPeriod(*w, "2021-02-04 10:30", "2021-02-05 10:30");
        tick(*w, "A");
        QCOMPARE(w->DatePStart->date(), QDate(2021, 2, 3));
        QCOMPARE(w->DatePEnd->date(), QDate(2021, 2, 7));
        QCOMPARE(w->DatePStart->time(), QTime(10, 30)); // the time of day stays
        QCOMPARE(w->Edit1->text(), QString("mm"));
        QCOMPARE(w->Edit2->text(), QString("kN"));
        w->Button1Click();
        QCOMPARE(w->CheckListBox1->item(1)->checkState(), Qt::Checked);
        QCOMPARE(w->DatePStart->date(), QDate(2021, 1, 10));
        QCOMPARE(w->DatePEnd->date(), QDate(2021, 3, 1));
        QCOMPARE(w->Edit1->text(), QString("mm"));
        // Unticking the last sensor spans the whole table again.
        w->Button2Click();
        QCOMPARE(w->CheckListBox1->item(0)->checkState(), Qt::Unchecked);
        setPeriod(*w, "2021-02-04 10:30", "2021-02-05 10:30");
        w->clickCheck(0, true);
        w->clickCheck(0, false);
        QCOMPARE(w->DatePStart->date(), QDate(2021, 1, 10));
        QCOMPARE(w->DatePEnd->date(), QDate(2021, 3, 1));
    }

    void switchesBelongToTheRun() {
        add("A", "2021-02-03 08:00:00");
        TFrmqueryF::RunState& rs = TFrmqueryF::runState();
        {
            auto w = open();
            QVERIFY(!rs.tableSwitch && !rs.chartSwitch);
            tick(*w, "A");
            QVERIFY(rs.tableSwitch && rs.chartSwitch);
            w->BitDataClick();
            QVERIFY(!rs.tableSwitch && rs.chartSwitch);
            QVERIFY(w->tb_excel->isEnabled() && !w->tb_save->isEnabled());

            // A second press with nothing changed shows the table without querying.
            add("A", "2021-02-03 09:00:00");
            w->BitDataClick();
            QCOMPARE(w->StringGrid1->gridRowCount(), 2);

            w->RB1->click();
            QVERIFY(!rs.tableSwitch && rs.chartSwitch);
            w->BitDrawClick();
            QVERIFY(!rs.tableSwitch && !rs.chartSwitch);
            QVERIFY(!w->tb_excel->isEnabled() && w->tb_save->isEnabled() &&
                    w->tb_grid->isEnabled());
            QCOMPARE(w->PageControl1->currentWidget(), w->PageDraw);
            w->tb_gridClick();
            w->tb_ZBClick();
        }
        {
            // Kept across openings.
            auto w = open();
            QVERIFY(!rs.tableSwitch && !rs.chartSwitch);
            QVERIFY(w->tb_grid->isChecked() && w->tb_ZB->isChecked());
            QVERIFY(!w->tb_grid->isEnabled());
            w->DatePEnd->setDateTime(w->DatePEnd->dateTime().addDays(1));
            QVERIFY(rs.tableSwitch && rs.chartSwitch);
        }
        QVERIFY(rs.grid && rs.readout);
        for (auto action : {&TFrmqueryF::Button1Click, &TFrmqueryF::Button2Click}) {
            rs.tableSwitch = rs.chartSwitch = false;
            auto w = open();
            (w.get()->*action)();
            QVERIFY(rs.tableSwitch && rs.chartSwitch);
        }
    }

    void validationOrder_data() {
        QTest::addColumn<bool>("withReadings");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("startMinutesAfterEnd");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("start after end comes first")
            << false << false << 1 << "开始时间不能大于结束时间！"
            << "错误提示";
        QTest::newRow("empty list") << false << false << 0 << "没有非测斜仪数据可查询！"
                                    << "提示信息";
        QTest::newRow("nothing ticked") << true << false << 0 << "没有选择任何传感器编号!"
                                        << "错误提示";
        QTest::newRow("minutes on the same day")
            << true << true << 5 << "开始时间不能大于结束时间！"
            << "错误提示";
    }
    void validationOrder() {
        QFETCH(bool, withReadings);
        QFETCH(bool, ticked);
        QFETCH(int, startMinutesAfterEnd);
        if (withReadings)
            add("A", "2021-02-03 08:00:00");
        for (auto action : {&TFrmqueryF::BitDataClick, &TFrmqueryF::BitDrawClick}) {
            auto w = open();
            if (ticked)
                tick(*w, "A");
            w->DatePEnd->setDateTime(at("2021-02-03 10:00"));
            w->DatePStart->setDateTime(at("2021-02-03 10:00").addSecs(60 * startMinutesAfterEnd));
            dialogs->clear();
            TFrmqueryF::runState().tableSwitch = TFrmqueryF::runState().chartSwitch = true;
            (w.get()->*action)();
            QCOMPARE(dialogs->calls.size(), 1);
            QTEST(dialogs->last().text, "text");
            QTEST(dialogs->last().caption, "caption");
            // Stopped before any query: the switches are still set.
            QVERIFY(TFrmqueryF::runState().tableSwitch && TFrmqueryF::runState().chartSwitch);
        }
    }

    // Start 2021-03-10, end 2021-03-12: the bounds are the exclusive midnights of 03-09 and
    // 03-13, so the day before the start date is listed too.
    void periodBounds_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("listed");
        QTest::newRow("two days before") << "2021-03-08 23:59:59" << false;
        QTest::newRow("midnight before the day before") << "2021-03-09 00:00:00" << false;
        QTest::newRow("day before start, first second") << "2021-03-09 00:00:01" << true;
        QTest::newRow("day before start, noon") << "2021-03-09 12:00:00" << true;
        QTest::newRow("start date before the picker's time") << "2021-03-10 06:00:00" << true;
        QTest::newRow("end date, last second") << "2021-03-12 23:59:59" << true;
        QTest::newRow("midnight after the end date") << "2021-03-13 00:00:00" << false;
    }
    void periodBounds() {
        QFETCH(QString, time);
        QFETCH(bool, listed);
        add("A", "2021-01-01 00:00:00"); // keeps the list filled when `time` is out
        add("A", time, "7.5");
        auto w = open();
        tick(*w, "A");
        setPeriod(*w, "2021-03-10 10:30", "2021-03-12 10:30");
        w->BitDataClick();
        if (listed) {
            QCOMPARE(column(*w, 2), QStringList{time});
        } else {
            QCOMPARE(dialogs->texts(), QStringList{"没有任何数据！"});
            QCOMPARE(dialogs->last().caption, QString("提示信息"));
            QVERIFY(TFrmqueryF::runState().tableSwitch); // stays set
        }
        // The chart takes the same period.
        w->RB1->click();
        w->BitDrawClick();
        const ChartSeries& s = w->chartData().series.at(0);
        QCOMPARE(s.hasReadings(), listed);
        if (listed)
            QCOMPARE(s.values.at(0), 7.5f);
    }

    void deletionRemovesExactlyTheShownReadings() {
        QVERIFY(settings->writeString(kNames, "3001", "北桩"));
        add("3001", "2021-04-01 08:00:00", "1.1");
        add("3001", "2021-04-02 08:00:00", "1.2");
        add("3001", "2021-04-03 08:00:00", "1.3");
        add("3001", "2021-04-03 08:00:00", "9.9"); // same number and time, other value
        add("3001", "2021-04-04 08:00:00", "1.4");
        auto w = open();
        tick(*w, "北桩");
        w->BitDataClick();
        QCOMPARE(w->StringGrid1->gridRowCount(), 6);
        QCOMPARE(column(*w, 5), (QStringList{"1.1", "1.2", "1.3", "9.9", "1.4"}));

        w->StringGrid1->selectRows(2, 3);
        dialogs->answer(Dialogs::Answer::No);
        w->ToolButton1Click();
        QCOMPARE(dialogs->last().text, QString("确认要删除所选择的数据吗？"));
        QCOMPARE(dialogs->last().caption, QString("确认"));
        QCOMPARE(dialogs->last().buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(count(), 5);

        w->ToolButton1Click(); // Yes
        QCOMPARE(w->StringGrid1->gridRowCount(), 6);
        QCOMPARE(column(*w, 5), (QStringList{"1.1", "", "", "9.9", "1.4"}));
        QCOMPARE(column(*w, 0), (QStringList{"1", "", "", "4", "5"}));
        db->OpenSQL1("select data1 from mc order by meatime,data1");
        QStringList left;
        for (; !db->eof(); db->next())
            left << db->field("data1").toString();
        QCOMPARE(left, (QStringList{"1.1", "9.9", "1.4"}));

        // Emptied rows delete nothing; neither switch changed, so "数据" shows them as they are.
        w->StringGrid1->selectRows(1, 3);
        w->ToolButton1Click();
        QCOMPARE(count(), 2);
        QVERIFY(!TFrmqueryF::runState().tableSwitch);
        w->BitDataClick();
        QCOMPARE(column(*w, 5), (QStringList{"", "", "", "9.9", "1.4"}));
    }

    // Decided: a ticked item that names no sensor is skipped, and with none left the listing
    // reports no data instead of failing on an empty filter.
    void itemsNamingNoSensor() {
        add("A", "2021-02-03 08:00:00");
        add("B", "2021-02-04 08:00:00");
        auto w = open();
        tick(*w, "A");
        tick(*w, "B");
        db->ExecSQL1("delete from mc where sensorno='A'");
        w->BitDataClick();
        QCOMPARE(column(*w, 1), QStringList{"B"});
        db->ExecSQL1("delete from mc");
        w->Button2Click();
        tick(*w, "A");
        dialogs->clear();
        w->BitDataClick();
        QCOMPARE(dialogs->texts(), QStringList{"没有任何数据！"});
        QCOMPARE(w->StringGrid1->cell(1, 1), QString()); // emptied
    }

    void databaseErrorIsReportedAndStops() {
        add("A", "2021-02-03 08:00:00");
        auto w = open();
        tick(*w, "A");
        db->ExecSQL1("drop table mc");
        dialogs->clear();
        w->BitDataClick();
        QCOMPARE(dialogs->calls.size(), 1);
        QVERIFY2(dialogs->last().text.contains("mc"), qPrintable(dialogs->last().text));
        QCOMPARE(dialogs->last().icon, Dialogs::Icon::Error);
        QVERIFY(TFrmqueryF::runState().tableSwitch);
    }

    void exportWritesTrimmedTextsWithNumbersAsText() {
        if (python.isEmpty())
            QSKIP("python3 with openpyxl is needed to read the workbook back");
        add("0012", "2021-05-01 08:00:00", " 12.5 ");
        add("0012", "2021-05-02 08:00:00", "13.5");
        auto w = open();
        tick(*w, "0012");
        w->BitDataClick();
        w->tb_excelClick();
        QCOMPARE(opened.size(), 1);
        QVERIFY(dialogs->calls.isEmpty());
        QJsonObject book;
        QVERIFY(TestSupport::readXlsx(python, opened[0], book));
        const QJsonObject cells = book["cells"].toObject();
        auto value = [&](const QString& ref) { return cells[ref].toObject()["value"].toVariant(); };
        auto format = [&](const QString& ref) {
            return cells[ref].toObject()["format"].toString();
        };
        QCOMPARE(value("A1").toString(), QString("序号"));
        QCOMPARE(value("B1").toString(), QString("传感器编号"));
        QCOMPARE(value("C1").toString(), QString("时间"));
        QCOMPARE(value("J1").toString(), QString("温度"));
        QCOMPARE(value("B2").toString(), QString("0012"));
        QCOMPARE(format("B2"), QString("@"));
        QCOMPARE(value("A2").toDouble(), 1.0);
        QCOMPARE(value("F2").toDouble(), 12.5);
        QVERIFY(format("F2") != "@");
        QCOMPARE(value("C3").toString(), QString("2021-05-02 08:00:00"));
    }
};

QTEST_MAIN(SensorQueryWindowTest)
#include "sensorquery_window_test.moc"
