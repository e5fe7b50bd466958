// The sensor query window's selection, period, table, deletion and export, on a real
// database in a temporary program folder with scripted dialogs.
#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "sensorquery/SensorQuery.h"
#include "sensorquery/SensorQueryWindow.h"
#include "store/Database.h"
#include "support/WindowFixture.h"
#include "ui/SheetExport.h"
#include "ui/StringGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// Settings section that maps each sensor number to its display name; tests write entries here
// before opening the window so the list shows those names.
const QString kNames = QStringLiteral("传感器名称");

// Parses "yyyy-MM-dd HH:mm" and rebuilds the same date and clock time as UTC, so a picker set from
// "… 10:00" shows 10:00 whatever the machine's zone; text in another format yields an invalid
// QDateTime.
QDateTime at(const QString& text) {
    QDateTime dt = QDateTime::fromString(text, "yyyy-MM-dd HH:mm");
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}

// The window's controls, found by object name.
template <class T> T* part(const QObject& w, const char* name) {
    // findChild searches all descendants by object name; a missing control ends the whole run
    // through qFatal instead of failing one test, since every caller dereferences the result.
    T* p = w.findChild<T*>(QLatin1String(name));
    if (!p)
        qFatal("no control %s", name);
    return p;
}
QListWidget* sensorList(const QObject& w) {
    // The sensor check list, one item per stored number, in number order.
    return part<QListWidget>(w, "CheckListBox1");
}
StringGrid* grid(const QObject& w) {
    // The result table; row 0 holds the column headers and readings start at row 1.
    return part<StringGrid>(w, "StringGrid1");
}
// A tool bar action, as the user can reach it.
void trigger(const QObject& w, const char* action) {
    // Triggers only an enabled action, as the user could; a disabled one records a failure and is
    // not triggered.
    QAction* a = part<QAction>(w, action);
    QVERIFY2(a->isEnabled(), action);
    a->trigger();
}
} // namespace

// The fixture supplies the database, settings, program folder, scripted dialogs, opened-file list
// and the click and python helpers used below; init gives each test a fresh folder.
class SensorQueryWindowTest : public QObject, TestSupport::WindowFixture<> {
    Q_OBJECT

    void add(const QString& no, const QString& time, const QString& data1 = "1.0",
             const QString& unit1 = "mm", const QString& data2 = "2.0",
             const QString& unit2 = "kN") {
        // Adds one reading to mc with a fixed type, kind name and temperature; values bind to the
        // placeholders in order, and the data and unit fields default to 1.0 mm and 2.0 kN.
        db->ExecSQL1("insert into mc(sensorno,meatime,sensortype,sensorname,data1,unit1,data2,"
                     "unit2,temper) values(?,?,?,?,?,?,?,?,?)",
                     {no, time, "JMZX-215", "应变计", data1, unit1, data2, unit2, "20.5"});
    }
    int count(const QString& where = "1=1") {
        // The condition is pasted into the SQL text, so only literal conditions written by the
        // tests are passed; the default 1=1 counts every reading.
        db->OpenSQL1("select count(*) as n from mc where " + where);
        return db->field("n").toInt();
    }
    std::unique_ptr<SensorQueryWindow> open() {
        // The window fills its list from the database when built, so readings must be added before
        // open; the unique_ptr destroys the window when the test's scope ends.
        auto w = std::make_unique<SensorQueryWindow>(*db, *settings, dir->path());
        w->show();
        return w;
    }
    static int itemIndex(const SensorQueryWindow& w, const QString& text, int nth = 0) {
        // nth counts matching items only, because && stops before nth-- on a text mismatch. With
        // two items named 桩A and nth 1, the first match tests 1==0 and drops nth to 0, and the
        // second tests 0==0 and returns its index. Fewer matches give -1.
        for (int i = 0; i < sensorList(w)->count(); ++i)
            if (sensorList(w)->item(i)->text() == text && nth-- == 0)
                return i;
        return -1;
    }
    static void tick(SensorQueryWindow& w, const QString& text, int nth = 0) {
        const int i = itemIndex(w, text, nth);
        QVERIFY2(i >= 0, qPrintable(text));
        // Ticks through the window's setter rather than a mouse click; a missing item fails the
        // test before this.
        w.setTicked(i, true);
    }
    static QStringList column(const SensorQueryWindow& w, int col) {
        QStringList out;
        // Skips header row 0 and reads column col from every data row.
        for (int r = 1; r < grid(w)->gridRowCount(); ++r)
            out << grid(w)->cell(col, r);
        return out;
    }
    static void setPeriod(SensorQueryWindow& w, const QString& start, const QString& end) {
        // Start is set before end; both go through at, so the pickers hold exact UTC clock times.
        part<QDateTimeEdit>(w, "DatePStart")->setDateTime(at(start));
        part<QDateTimeEdit>(w, "DatePEnd")->setDateTime(at(end));
    }

private slots:
    // The session clock is fixed here, and that date is what the pickers show before any tick.
    void initTestCase() { QVERIFY(startSession(QDateTime(QDate(2021, 6, 15), QTime(10, 30)))); }
    void cleanupTestCase() { endSession(); }
    void init() {
        QVERIFY(openProgramFolder());
        // Run state is static and outlives every window, so it is reset here; otherwise one test's
        // switches would reach the next.
        SensorQueryWindow::runState() = {};
    }
    void cleanup() { closeProgramFolder(); }

    void checkListShowsNamesInNumberOrder() {
        add("3002", "2021-01-01 08:00:00");
        add("3001", "2021-01-02 08:00:00");
        // The leading space makes this number sort before 3001, while the name lookup trims it.
        add(" 3003", "2021-01-03 08:00:00");
        add("3004", "2021-01-04 08:00:00");
        QVERIFY(settings->writeString(kNames, "3001", "北桩"));
        QVERIFY(settings->writeString(kNames, "3003", "南桩")); // found with the number trimmed
        QVERIFY(settings->writeString(kNames, "3004", ""));     // empty name: the number
        auto w = open();
        QStringList items;
        for (int i = 0; i < sensorList(*w)->count(); ++i) {
            items << sensorList(*w)->item(i)->text();
            QCOMPARE(sensorList(*w)->item(i)->checkState(), Qt::Unchecked);
        }
        // Order follows the stored text, so " 3003" comes first and shows the name found under the
        // trimmed number; 3004's empty name falls back to the number.
        QCOMPARE(items, (QStringList{"南桩", "北桩", "3002", "3004"}));
        QCOMPARE(w->windowTitle(), QString("非测斜仪数据查询"));
        QCOMPARE(grid(*w)->colCount(), 10);
        QCOMPARE(grid(*w)->cell(1, 0), QString("         传感器编号"));
        QCOMPARE(grid(*w)->colWidth(1), 120);
        QCOMPARE(grid(*w)->colWidth(4), 100);
        // RB2 starts checked, so charts take data2 unless RB1 is clicked.
        QVERIFY(part<QRadioButton>(*w, "RB2")->isChecked());
        QCOMPARE(part<QLineEdit>(*w, "Edit3")->text(), QString("℃"));
        // The chart actions start disabled, and export does as well until a table is listed.
        QVERIFY(!part<QAction>(*w, "tb_grid")->isEnabled() &&
                !part<QAction>(*w, "tb_ZB")->isEnabled() &&
                !part<QAction>(*w, "tb_save")->isEnabled());
        QVERIFY(!part<QAction>(*w, "tb_excel")->isEnabled());
        // ToolButton1 deletes the selected rows and is enabled from the start.
        QVERIFY(part<QAction>(*w, "ToolButton1")->isEnabled());
        // Before any tick the pickers show today.
        QCOMPARE(part<QDateTimeEdit>(*w, "DatePStart")->date(), QDate(2021, 6, 15));
        QCOMPARE(part<QDateTimeEdit>(*w, "DatePEnd")->date(), QDate(2021, 6, 15));

        tick(*w, "北桩");
        tick(*w, "3002");
        click(*w, "BitData");
        // Column 1 shows the name where one exists; column 0 numbers the rows from 1.
        QCOMPARE(column(*w, 1), (QStringList{"北桩", "3002"}));
        QCOMPARE(column(*w, 0), (QStringList{"1", "2"}));
    }

    // Two numbers share a name (a replaced sensor kept it): each item stands for its own
    // number in the period, the table, the chart, its legend and the export.
    void sharedNameShowsEachItemsOwnNumber() {
        QVERIFY(settings->writeString(kNames, "3001", "桩A"));
        QVERIFY(settings->writeString(kNames, "3002", "桩A"));
        for (int d = 5; d <= 10; ++d)
            add("3001", QString("2021-01-%1 08:00:00").arg(d, 2, 10, QChar('0')), "1.0", "με");
        add("3002", "2021-01-01 09:00:00", "5.0", "kPa", "6.0", "Hz");
        add("3002", "2021-01-20 09:00:00", "5.5", "kPa", "6.5", "Hz");
        auto w = open();
        QCOMPARE(sensorList(*w)->count(), 2);
        // The list is in number order, so item 1 is 3002 even though both items show 桩A.
        QCOMPARE(sensorList(*w)->item(1)->text(), QString("桩A"));
        tick(*w, "桩A", 1); // the item of 3002
        // A tick sets the pickers to the span of that number's own readings and the unit boxes to
        // its units, not to 3001's.
        QCOMPARE(part<QDateTimeEdit>(*w, "DatePStart")->date(), QDate(2021, 1, 1));
        QCOMPARE(part<QDateTimeEdit>(*w, "DatePEnd")->date(), QDate(2021, 1, 20));
        QCOMPARE(part<QLineEdit>(*w, "Edit1")->text(), QString("kPa"));
        QCOMPARE(part<QLineEdit>(*w, "Edit2")->text(), QString("Hz"));

        // Only the second number has readings in this period.
        setPeriod(*w, "2021-01-15 00:00", "2021-01-20 00:00");
        click(*w, "BitData");
        // 3002 has one reading in this period, so no dialog about missing data appears.
        QVERIFY(dialogs->calls.isEmpty());
        QCOMPARE(column(*w, 1), QStringList{"桩A"});
        QCOMPARE(column(*w, 2), QStringList{"2021-01-20 09:00:00"});
        QCOMPARE(column(*w, 5), QStringList{"5.5"});

        click(*w, "BitDraw");
        QCOMPARE(w->chartData().series.size(), size_t(1));
        const ChartSeries& curve = w->chartData().series[0];
        QCOMPARE(curve.number, QString("3002"));
        QCOMPARE(curve.legend, QString("桩A"));
        // With RB2 checked, the curve holds data2, 6.5, not data1's 5.5.
        QCOMPARE(curve.values, std::vector<float>{6.5f});
        QCOMPARE(w->chartData().title, QString("3002传感器数据2曲线图"));

        // Both items: each number once, in list order, in its own colour place.
        tick(*w, "桩A", 0);
        click(*w, "BitData");
        // Ticking both replaces the period with their joint span, giving 6 readings of 3001 plus 2
        // of 3002 plus the header, 9 rows in all.
        QCOMPARE(grid(*w)->gridRowCount(), 9);
        // Rows run by number, then by time, so 3001's earliest reading leads and 3002's latest
        // ends the table.
        QCOMPARE(column(*w, 2).first(), QString("2021-01-05 08:00:00"));
        QCOMPARE(column(*w, 2).last(), QString("2021-01-20 09:00:00"));
        click(*w, "BitDraw");
        QCOMPARE(w->chartData().series.size(), size_t(2));
        QCOMPARE(w->chartData().series[0].number, QString("3001"));
        QCOMPARE(w->chartData().series[0].values.size(), size_t(6));
        QCOMPARE(w->chartData().series[1].number, QString("3002"));
        QCOMPARE(w->chartData().series[1].values.size(), size_t(2));
        QCOMPARE(w->chartData().title, QString("3001,3002传感器数据2曲线图"));

        // Returns instead of using QSKIP, so the checks above still count as a pass.
        if (python().isEmpty())
            return; // the workbook cannot be read back here
        // Unticking 3001 leaves only 3002, whose span brings back its two readings for the export.
        w->setTicked(0, false);
        click(*w, "BitData");
        trigger(*w, "tb_excel");
        QCOMPARE(opened.size(), 1);
        QJsonObject book;
        QVERIFY(TestSupport::readXlsx(python(), opened[0], book));
        const QJsonObject cells = book["cells"].toObject();
        auto value = [&](const QString& ref) { return cells[ref].toObject()["value"].toVariant(); };
        QCOMPARE(value("B2").toString(), QString("桩A"));
        QCOMPARE(value("C2").toString(), QString("2021-01-01 09:00:00"));
        // Column F holds data1 and row 3 holds the second reading; no A4 means exactly two data
        // rows were written.
        QCOMPARE(value("F3").toDouble(), 5.5);
        QVERIFY(!cells.contains("A4"));
    }

    // The table runs by kind name (column sensorname, no name first, texts in code point
    // order as the database orders them), then number, then time, whatever order the
    // readings were stored in.
    void tableRunsByKindNameNumberAndTime() {
        // kind is a QVariant so that a NULL sensorname can be stored.
        auto reading = [&](const QString& no, const QString& time, const QVariant& kind) {
            db->ExecSQL1("insert into mc(sensorno,meatime,sensortype,sensorname,data1) "
                         "values(?,?,'JMZX-215',?,'1')",
                         {no, time, kind});
        };
        reading("A", "2021-01-02 08:00:00", "应变计");
        reading("B", "2021-01-03 08:00:00", "位移计");
        reading("B", "2021-01-01 08:00:00", "位移计");
        reading("D", "2021-01-01 07:00:00", "位移计");
        reading("C", "2021-01-04 08:00:00", QVariant());
        reading("E", "2021-01-01 08:00:00", QString::fromUtf8("\xF0\xA0\x80\x80")); // U+20000
        reading("F", "2021-01-01 08:00:00", QString(QChar(0xFF71)));
        auto w = open();
        click(*w, "Button1");
        click(*w, "BitData");
        // C's NULL kind sorts first, then 位 (U+4F4D) before 应 (U+5E94), U+FF71 and U+20000. In
        // UTF-16 units U+20000 would come before U+FF71 (0xD840 < 0xFF71), so F before E shows
        // code point order.
        QCOMPARE(column(*w, 1), (QStringList{"C", "B", "B", "D", "A", "F", "E"}));
        // B's readings come out by time, although the later one was inserted first.
        QCOMPARE(column(*w, 2).mid(1, 2),
                 (QStringList{"2021-01-01 08:00:00", "2021-01-03 08:00:00"}));
    }

    // A name whose key is written in another letter case than the stored number
    // still lists that sensor's readings.
    void nameKeyInOtherCaseListsReadings() {
        QVERIFY(settings->writeString(kNames, "k1", "北桩"));
        add("K1", "2021-03-01 08:00:00");
        add("K1", "2021-03-02 08:00:00");
        auto w = open();
        tick(*w, "北桩");
        click(*w, "BitData");
        // The key k1 and the stored K1 differ in case, yet both readings are listed: the header
        // plus 2 rows gives 3.
        QCOMPARE(grid(*w)->gridRowCount(), 3);
        QCOMPARE(column(*w, 1), QStringList(2, "北桩"));
    }

    void tickReplacesPeriodAndSelectAllKeepsUnits() {
        add("A", "2021-02-03 08:00:00", "1", "mm", "2", "kN");
        add("A", "2021-02-07 08:00:00", "1", "mm", "2", "kN");
        add("B", "2021-01-10 08:00:00", "1", "m", "2", "MPa");
        add("B", "2021-03-01 23:59:59", "1", "m", "2", "MPa");
        auto w = open();
        // This period is replaced by the tick below.
        setPeriod(*w, "2021-02-04 10:30", "2021-02-05 10:30");
        tick(*w, "A");
        QCOMPARE(part<QDateTimeEdit>(*w, "DatePStart")->date(), QDate(2021, 2, 3));
        QCOMPARE(part<QDateTimeEdit>(*w, "DatePEnd")->date(), QDate(2021, 2, 7));
        // Only the date part of the pickers is replaced; the clock time set just before stays at
        // 10:30.
        QCOMPARE(part<QDateTimeEdit>(*w, "DatePStart")->time(),
                 QTime(10, 30)); // the time of day stays
        QCOMPARE(part<QLineEdit>(*w, "Edit1")->text(), QString("mm"));
        QCOMPARE(part<QLineEdit>(*w, "Edit2")->text(), QString("kN"));
        // Button1 ticks every item and widens the period to all readings, but the unit boxes keep
        // A's units instead of taking B's m and MPa.
        click(*w, "Button1");
        QCOMPARE(sensorList(*w)->item(1)->checkState(), Qt::Checked);
        QCOMPARE(part<QDateTimeEdit>(*w, "DatePStart")->date(), QDate(2021, 1, 10));
        QCOMPARE(part<QDateTimeEdit>(*w, "DatePEnd")->date(), QDate(2021, 3, 1));
        QCOMPARE(part<QLineEdit>(*w, "Edit1")->text(), QString("mm"));
        // Unticking the last sensor spans the whole table again.
        click(*w, "Button2");
        QCOMPARE(sensorList(*w)->item(0)->checkState(), Qt::Unchecked);
        setPeriod(*w, "2021-02-04 10:30", "2021-02-05 10:30");
        w->setTicked(0, true);
        w->setTicked(0, false);
        // With no item left ticked, the period spans every reading in the table, not the values
        // from setPeriod.
        QCOMPARE(part<QDateTimeEdit>(*w, "DatePStart")->date(), QDate(2021, 1, 10));
        QCOMPARE(part<QDateTimeEdit>(*w, "DatePEnd")->date(), QDate(2021, 3, 1));
    }

    void switchesBelongToTheRun() {
        add("A", "2021-02-03 08:00:00");
        SensorQueryWindow::RunState& rs = SensorQueryWindow::runState();
        {
            auto w = open();
            QVERIFY(!rs.tableStale && !rs.chartStale);
            tick(*w, "A");
            // A tick marks both the table and the chart stale.
            QVERIFY(rs.tableStale && rs.chartStale);
            click(*w, "BitData");
            // Listing clears only tableStale and enables export; saving stays off without a chart.
            QVERIFY(!rs.tableStale && rs.chartStale);
            QVERIFY(part<QAction>(*w, "tb_excel")->isEnabled() &&
                    !part<QAction>(*w, "tb_save")->isEnabled());

            // A second press with nothing changed shows the table without querying.
            add("A", "2021-02-03 09:00:00");
            click(*w, "BitData");
            // With tableStale clear, the press reuses the listed rows: the header plus one
            // reading, not the two now stored.
            QCOMPARE(grid(*w)->gridRowCount(), 2);

            part<QRadioButton>(*w, "RB1")->click();
            // Switching the data column leaves both switches as they were.
            QVERIFY(!rs.tableStale && rs.chartStale);
            click(*w, "BitDraw");
            QVERIFY(!rs.tableStale && !rs.chartStale);
            // After drawing, the chart page is current, saving and grid toggling are enabled, and
            // export is not.
            QVERIFY(!part<QAction>(*w, "tb_excel")->isEnabled() &&
                    part<QAction>(*w, "tb_save")->isEnabled() &&
                    part<QAction>(*w, "tb_grid")->isEnabled());
            QCOMPARE(part<QStackedWidget>(*w, "PageControl1")->currentWidget(),
                     part<QWidget>(*w, "draw"));
            // Both toggles end up checked here and are read back in the next window.
            trigger(*w, "tb_grid");
            trigger(*w, "tb_ZB");
        }
        {
            // Kept across openings.
            auto w = open();
            // The switches and toggle states carry over into a new window, though tb_grid starts
            // disabled there.
            QVERIFY(!rs.tableStale && !rs.chartStale);
            QVERIFY(part<QAction>(*w, "tb_grid")->isChecked() &&
                    part<QAction>(*w, "tb_ZB")->isChecked());
            QVERIFY(!part<QAction>(*w, "tb_grid")->isEnabled());
            part<QDateTimeEdit>(*w, "DatePEnd")
                ->setDateTime(part<QDateTimeEdit>(*w, "DatePEnd")->dateTime().addDays(1));
            // Changing a picker marks both stale.
            QVERIFY(rs.tableStale && rs.chartStale);
        }
        QVERIFY(rs.showGrid && rs.showReadout);
        for (const char* button : {"Button1", "Button2"}) {
            // Cleared before each opening, so the button press alone must set them.
            rs.tableStale = rs.chartStale = false;
            auto w = open();
            click(*w, button);
            QVERIFY(rs.tableStale && rs.chartStale);
        }
    }

    void validationOrder_data() {
        QTest::addColumn<bool>("withReadings");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("startMinutesAfterEnd");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        // No readings, nothing ticked and start after end: the time check is reported before the
        // empty-list check.
        QTest::newRow("start after end comes first")
            << false << false << 1 << "开始时间不能大于结束时间！"
            << "错误提示";
        QTest::newRow("empty list") << false << false << 0 << "没有非测斜仪数据可查询！"
                                    << "提示信息";
        QTest::newRow("nothing ticked") << true << false << 0 << "没有选择任何传感器编号!"
                                        << "错误提示";
        // A start five minutes after the end on the same date is still refused, so the clock time
        // counts and not only the date.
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
        for (const char* button : {"BitData", "BitDraw"}) {
            auto w = open();
            if (ticked)
                tick(*w, "A");
            // The end is set first and the start is set relative to it.
            part<QDateTimeEdit>(*w, "DatePEnd")->setDateTime(at("2021-02-03 10:00"));
            part<QDateTimeEdit>(*w, "DatePStart")
                ->setDateTime(at("2021-02-03 10:00").addSecs(60 * startMinutesAfterEnd));
            dialogs->clear();
            // Both switches are forced on so the check below shows that the refusal left them
            // untouched.
            SensorQueryWindow::runState().tableStale = SensorQueryWindow::runState().chartStale =
                true;
            click(*w, button);
            // Each button, in a fresh window, must raise exactly one dialog with the row's text
            // and caption.
            QCOMPARE(dialogs->calls.size(), 1);
            QTEST(dialogs->last().text, "text");
            QTEST(dialogs->last().caption, "caption");
            // Stopped before any query: the switches are still set.
            QVERIFY(SensorQueryWindow::runState().tableStale &&
                    SensorQueryWindow::runState().chartStale);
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
        // The start picker's clock time of 10:30 is ignored, so 06:00 on the start date is listed.
        QTest::newRow("start date before the picker's time") << "2021-03-10 06:00:00" << true;
        QTest::newRow("end date, last second") << "2021-03-12 23:59:59" << true;
        QTest::newRow("midnight after the end date") << "2021-03-13 00:00:00" << false;
    }
    // Enter in the unit boxes or the date pickers presses no button: 全选 does not tick every
    // sensor nor replace the period. The wheel over a picker without focus changes nothing.
    void enterAndWheelPressNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("unit box") << "Edit1";
        QTest::newRow("start picker") << "DatePStart";
        QTest::newRow("end picker") << "DatePEnd";
    }
    void enterAndWheelPressNothing() {
        QFETCH(QString, name);
        add("A", "2021-02-01 08:00:00");
        add("B", "2021-02-02 08:00:00");
        auto w = open();
        // Key events need the window shown so that the target can take focus.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* target = part<QWidget>(*w, qPrintable(name));
        target->setFocus();
        const QDateTime start = part<QDateTimeEdit>(*w, "DatePStart")->dateTime();
        // Both the main Return key and the keypad Enter are sent.
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
        for (int i = 0; i < sensorList(*w)->count(); ++i)
            QCOMPARE(sensorList(*w)->item(i)->checkState(), Qt::Unchecked);
        QCOMPARE(part<QDateTimeEdit>(*w, "DatePStart")->dateTime(), start);
        // Focus moves to the list so that neither picker has focus when the wheel event arrives.
        part<QWidget>(*w, "CheckListBox1")->setFocus();
        for (const char* picker : {"DatePStart", "DatePEnd"}) {
            auto* box = part<QWidget>(*w, picker);
            const QPointF at(box->width() / 2.0, box->height() / 2.0);
            // One notch up, an angleDelta of 120 on the vertical axis, delivered at the picker's
            // centre.
            QWheelEvent notch(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &notch);
        }
        // An unchanged start shows neither the keys nor the wheel altered the period; no dialog
        // means no button ran.
        QCOMPARE(part<QDateTimeEdit>(*w, "DatePStart")->dateTime(), start);
        QVERIFY(dialogs->calls.isEmpty());
    }

    // Saving the chart over an existing file asks about the file really written: "chart"
    // becomes chart.bmp, never chart.bmp.bmp.
    void savingTheChartOverAnExistingFile() {
        add("A", "2021-02-01 08:00:00", "1.0");
        add("A", "2021-02-02 08:00:00", "2.0");
        auto w = open();
        tick(*w, "A");
        click(*w, "BitDraw");
        // Creates the folder so that the old file can be written into it.
        QDir().mkpath(w->chartFolder());
        const QString file = w->chartFolder() + "/chart.bmp";
        {
            // A three-byte file that QImage cannot read, so isNull stays true until the chart
            // overwrites it.
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        dialogs->clear();
        // Once without the extension and once with it: each time the question names chart.bmp, and
        // No leaves the old bytes.
        for (const QString& chosen : {w->chartFolder() + "/chart", file}) {
            dialogs->saveAs(chosen);
            dialogs->answer(Dialogs::Answer::No);
            trigger(*w, "tb_save");
            QCOMPARE(dialogs->last().text,
                     QString("文件%1已经存在，要替换它吗？").arg(QDir::toNativeSeparators(file)));
            QVERIFY(QImage(file).isNull());
        }
        dialogs->saveAs(file);
        dialogs->answer(Dialogs::Answer::Yes);
        trigger(*w, "tb_save");
        QCOMPARE(dialogs->last().text, QString("保存成功！"));
        // Yes writes a readable image over the old file and creates no chart.bmp.bmp.
        QVERIFY(!QImage(file).isNull());
        QVERIFY(!QFileInfo::exists(file + ".bmp"));
    }

    void periodBounds() {
        QFETCH(QString, time);
        QFETCH(bool, listed);
        add("A", "2021-01-01 00:00:00"); // keeps the list filled when `time` is out
        add("A", time, "7.5");
        auto w = open();
        tick(*w, "A");
        // The period is set after the tick, which would otherwise replace it with A's span.
        setPeriod(*w, "2021-03-10 10:30", "2021-03-12 10:30");
        click(*w, "BitData");
        if (listed) {
            QCOMPARE(column(*w, 2), QStringList{time});
        } else {
            QCOMPARE(dialogs->texts(), QStringList{"没有任何数据！"});
            QCOMPARE(dialogs->last().caption, QString("提示信息"));
            QVERIFY(SensorQueryWindow::runState().tableStale); // stays set
        }
        // The chart takes the same period.
        part<QRadioButton>(*w, "RB1")->click();
        click(*w, "BitDraw");
        // The series exists even with no reading in the period, with hasReadings false.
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
        click(*w, "BitData");
        QCOMPARE(grid(*w)->gridRowCount(), 6);
        QCOMPARE(column(*w, 5), (QStringList{"1.1", "1.2", "1.3", "9.9", "1.4"}));

        // Grid rows 2 and 3 are 1.2 and the first 1.3; the 9.9 row with the same number and time
        // must survive.
        grid(*w)->selectRows(2, 3);
        dialogs->answer(Dialogs::Answer::No);
        trigger(*w, "ToolButton1");
        QCOMPARE(dialogs->last().text, QString("确认要删除所选择的数据吗？"));
        QCOMPARE(dialogs->last().caption, QString("确认"));
        QCOMPARE(dialogs->last().buttons, Dialogs::Buttons::YesNo);
        // Answering No keeps all five readings.
        QCOMPARE(count(), 5);

        trigger(*w, "ToolButton1"); // Yes
        QCOMPARE(grid(*w)->gridRowCount(), 6);
        // Deleted rows stay in the table, emptied, and the surviving rows keep their numbers 1, 4
        // and 5.
        QCOMPARE(column(*w, 5), (QStringList{"1.1", "", "", "9.9", "1.4"}));
        QCOMPARE(column(*w, 0), (QStringList{"1", "", "", "4", "5"}));
        db->OpenSQL1("select data1 from mc order by meatime,data1");
        QStringList left;
        for (; !db->eof(); db->next())
            left << db->field("data1").toString();
        // Only the two selected readings are gone; 9.9, at the same time as the deleted 1.3,
        // remains.
        QCOMPARE(left, (QStringList{"1.1", "9.9", "1.4"}));

        // Emptied rows delete nothing; neither switch changed, so "数据" shows them as they are.
        grid(*w)->selectRows(1, 3);
        trigger(*w, "ToolButton1");
        QCOMPARE(count(), 2);
        QVERIFY(!SensorQueryWindow::runState().tableStale);
        click(*w, "BitData");
        // The press reuses the table, now with row 1 emptied as well.
        QCOMPARE(column(*w, 5), (QStringList{"", "", "", "9.9", "1.4"}));
    }

    // Readings deleted since the list was filled (by another copy of the program): the
    // item lists nothing, and with nothing left the listing reports no data.
    void itemsWhoseReadingsAreGone() {
        add("A", "2021-02-03 08:00:00");
        add("B", "2021-02-04 08:00:00");
        auto w = open();
        tick(*w, "A");
        tick(*w, "B");
        // Deleted after the list was filled, so item A stays in the list.
        db->ExecSQL1("delete from mc where sensorno='A'");
        click(*w, "BitData");
        // A lists nothing, so only B's row appears.
        QCOMPARE(column(*w, 1), QStringList{"B"});
        db->ExecSQL1("delete from mc");
        // Button2 unticks all, so ticking A alone gives a selection with no readings anywhere.
        click(*w, "Button2");
        tick(*w, "A");
        dialogs->clear();
        click(*w, "BitData");
        QCOMPARE(dialogs->texts(), QStringList{"没有任何数据！"});
        // The earlier B row is cleared from the table.
        QCOMPARE(grid(*w)->cell(1, 1), QString()); // emptied
    }

    void databaseErrorIsReportedAndStops() {
        add("A", "2021-02-03 08:00:00");
        auto w = open();
        tick(*w, "A");
        // Dropping mc makes the next query fail.
        db->ExecSQL1("drop table mc");
        dialogs->clear();
        click(*w, "BitData");
        QCOMPARE(dialogs->calls.size(), 1);
        // The message includes the table name, taken from the database's error text.
        QVERIFY2(dialogs->last().text.contains("mc"), qPrintable(dialogs->last().text));
        QCOMPARE(dialogs->last().icon, Dialogs::Icon::Error);
        // A failed query leaves the table stale.
        QVERIFY(SensorQueryWindow::runState().tableStale);
    }

    void exportWritesTrimmedTextsWithNumbersAsText() {
        if (python().isEmpty())
            QSKIP("python3 with openpyxl is needed to read the workbook back");
        // A number with leading zeros and a data value padded with spaces.
        add("0012", "2021-05-01 08:00:00", " 12.5 ");
        add("0012", "2021-05-02 08:00:00", "13.5");
        auto w = open();
        tick(*w, "0012");
        click(*w, "BitData");
        trigger(*w, "tb_excel");
        QCOMPARE(opened.size(), 1);
        QVERIFY(dialogs->calls.isEmpty());
        QJsonObject book;
        QVERIFY(TestSupport::readXlsx(python(), opened[0], book));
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
        // "@" is the text number format, so 0012 keeps its leading zeros.
        QCOMPARE(format("B2"), QString("@"));
        // Row numbers are written as numbers.
        QCOMPARE(value("A2").toDouble(), 1.0);
        // The padded value is trimmed and written as a number, not as text.
        QCOMPARE(value("F2").toDouble(), 12.5);
        QVERIFY(format("F2") != "@");
        QCOMPARE(value("C3").toString(), QString("2021-05-02 08:00:00"));
    }
};

QTEST_MAIN(SensorQueryWindowTest)
#include "sensorquery_window_test.moc"
