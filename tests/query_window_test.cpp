// The result query window driven through its widgets on a real database in a temporary
// program folder, with scripted dialogs: opening, period and hole, results and relative
// views, the zero survey, reversal, raw view, deletion, amendments, export, chart saving,
// printing and the read-out.
#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "query/ResultQuery.h"
#include "query/ResultQueryWindow.h"
#include "query/SurveyColors.h"
#include "store/Database.h"
#include "support/MdFixture.h"
#include "support/PdfDialogs.h"
#include "support/WindowFixture.h"
#include "ui/ChartPictureView.h"
#include "ui/ErrorReport.h"
#include "ui/SheetExport.h"
#include "ui/StringGrid.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// Parses a "yyyy-MM-dd HH:mm:ss" text and rebuilds it in UTC, so expected picker values and signal
// arguments compare by wall-clock value whatever the machine's zone. A text in any other pattern
// yields an invalid date and time, so every caller passes exactly that pattern.
QDateTime at(const QString& text) {
    const QDateTime dt = QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss");
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}
} // namespace

// Each test slot gets its own program folder, opened in init and closed in cleanup, so the
// database, the settings file and the scripted dialogs start empty for every test. The session
// clock is fixed once at 15 June 2021 10:30, which is the "today" the date pickers show on an
// empty database.
class QueryWindowTest : public QObject, TestSupport::WindowFixture<> {
    Q_OBJECT

    void survey(const QString& number0, const QString& time0, const std::vector<double>& depths,
                const std::vector<double>& subx, const std::vector<double>& suby,
                const QString& hole = "K1", double holedepth = 2.0) {
        // Writes one survey of a hole into md with the fixture's helper. The hole depth defaults
        // to 2 m, which the read-out test relies on when it turns pixels into metres.
        MdFixture::store(*db,
                         MdFixture::pairOf(hole, number0, time0, holedepth, depths, subx, suby));
    }
    // Three surveys of K1 in March 2020, one of K2.
    void threeSurveys() {
        // K1 gets nine md rows: three depths for each of P1 09:05, P1 14:30 and P2 14:30. K2 gets
        // one, ten rows in all. A K1 query over March therefore fills nine grid rows under the
        // header. The two 14:30 surveys share a day and a time.
        survey("P1", "2020-03-10 09:05:00", {0.5, 1.0, 1.5}, {1, 2, 3}, {-1, -2, -3});
        survey("P1", "2020-03-12 14:30:00", {0.5, 1.0, 1.5}, {1.5, 2, 4}, {-1, -1, -1});
        survey("P2", "2020-03-12 14:30:00", {0.5, 1.0, 1.5}, {2, 2, 2}, {1, 1, 1});
        survey("Q1", "2020-03-11 10:00:00", {0.5}, {9}, {9}, "K2");
    }
    // The window is shown so that visibility checks on its boxes and label mean something. The
    // caller owns it, and it closes when the pointer goes out of scope.
    std::unique_ptr<ResultQueryWindow> open() {
        auto w = std::make_unique<ResultQueryWindow>(dir->path(), *settings);
        w->show();
        return w;
    }
    static StringGrid* grid(const ResultQueryWindow& w) {
        // The one grid that holds results, relative and raw rows alike. Its cell takes the column
        // first, then the row.
        return child<StringGrid>(w, "StringGrid2");
    }
    // The reverse boxes under the chart's legend, not the window's other check boxes.
    static QList<QCheckBox*> reverseBoxes(const ResultQueryWindow& w) {
        // Matches reverseX or reverseY followed by a survey index, so there are two boxes per
        // survey: eight surveys give sixteen.
        return w.findChildren<QCheckBox*>(QRegularExpression("^reverse[XY]\\d+$"));
    }
    static void trigger(const ResultQueryWindow& w, const QString& name) {
        child<QAction>(w, name)->trigger();
    }
    static void setPeriod(const ResultQueryWindow& w, const QString& start, const QString& end) {
        // Sets the period through the pickers themselves, so the query reads whatever the window
        // reads from them. Callers pass midnight times only.
        child<QDateTimeEdit>(w, "DatePStart")->setDateTime(at(start));
        child<QDateTimeEdit>(w, "DatePEnd")->setDateTime(at(end));
    }
    // A day clicked in the picker's calendar.
    static void pickDay(QDateTimeEdit* picker, const QDate& day) {
        // The calendar's clicked signal is emitted directly instead of a mouse click. The window
        // therefore reacts even when the day equals the one already shown, which
        // zeroDateActsWhenChosen relies on.
        emit picker->calendarWidget()->clicked(day);
    }
    static void chooseHole(const ResultQueryWindow& w, const QString& hole) {
        // The hole box is edited as text. Changing it is what makes the window reset the period
        // and the zero survey for the hole, as choosingAHoleSetsItsPeriodAndZeroSurvey checks.
        child<QComboBox>(w, "ComboBox1")->setEditText(hole);
    }
    static QStringList column(const ResultQueryWindow& w, int col) {
        // Row 0 is the header, so data rows start at 1: a header plus nine rows gives nine texts.
        QStringList out;
        for (int r = 1; r < grid(w)->gridRowCount(); ++r)
            out << grid(w)->cell(col, r);
        return out;
    }
    int count(const QString& table, const QString& where = "1=1") {
        // Reads the single count of the table rows matching where; the default "1=1" counts them
        // all.
        db->OpenSQL1("select count(*) from " + table + " where " + where);
        return db->field(0).toInt();
    }
    QStringList md(const QString& where = "1=1") {
        QStringList out;
        db->OpenSQL1("select number0,time0,depth,addx,addy,sumx,sumy from md where " + where +
                     " order by number0,time0,depth");
        for (; !db->eof(); db->next())
            out << QString("%1 %2 %3 %4 %5 %6 %7")
                       .arg(db->field(0).toString(), db->field(1).toString().mid(5, 11))
                       .arg(db->field(2).toDouble())
                       .arg(db->field(3).toDouble())
                       .arg(db->field(4).toDouble())
                       .arg(db->field(5).toDouble())
                       .arg(db->field(6).toDouble());
        return out;
    }
    // The K1 results of March, as "处理数据" shows them.
    std::unique_ptr<ResultQueryWindow> queried() {
        // The usual setup: K1 chosen, all of March set, then "处理数据" (BitBtn1) clicked. With
        // threeSurveys this gives nine result rows.
        auto w = open();
        chooseHole(*w, "K1");
        setPeriod(*w, "2020-03-01 00:00:00", "2020-03-31 00:00:00");
        click(*w, "BitBtn1");
        return w;
    }

private slots:
    // The fixed clock makes "today" 15 June 2021, which opensOnAnEmptyDatabase expects in both
    // pickers.
    void initTestCase() { QVERIFY(startSession(QDateTime(QDate(2021, 6, 15), QTime(10, 30)))); }
    void cleanupTestCase() { endSession(); }
    void init() { QVERIFY(openProgramFolder()); }
    void cleanup() { closeProgramFolder(); }

    void opensOnAnEmptyDatabase() {
        auto w = open();
        QCOMPARE(w->objectName(), QString("TFrmQuery"));
        QCOMPARE(w->windowTitle(), QString("测斜数据查询"));
        QCOMPARE(child<QLabel>(*w, "Label1")->text(), QString("测孔名称"));
        // No results, so no hole names to list.
        QCOMPARE(child<QComboBox>(*w, "ComboBox1")->count(), 0);
        // Without results the pickers keep today.
        QCOMPARE(child<QDateTimeEdit>(*w, "DatePStart")->date(), QDate(2021, 6, 15));
        QCOMPARE(child<QDateTimeEdit>(*w, "DatePEnd")->date(), QDate(2021, 6, 15));
        // The zero date and time editors stay off until Button3 opens them.
        QVERIFY(!child<QDateTimeEdit>(*w, "DateTimePicker1")->isEnabled());
        QVERIFY(!child<QComboBox>(*w, "ComboBox2")->isEnabled());
        QCOMPARE(child<QPushButton>(*w, "Button3")->text(), QString("更改零值"));
        // These actions are on even with nothing queried. deletingOnANewWindowTouchesNothing shows
        // what they do then.
        for (const char* name : {"tb_xzb", "tb_xsave", "tb_xexcel", "tb_csavedata", "ToolButton1"})
            QVERIFY2(child<QAction>(*w, name)->isEnabled(), name);
        QCOMPARE(child<QStackedWidget>(*w, "Notebook1")->currentWidget()->objectName(),
                 QString("data"));
        // Opening an empty database raises no dialog at all.
        QVERIFY(dialogs->calls.isEmpty());
    }

    // Two surveys on different holes. Whatever their times of day, the default period runs from
    // midnight of the first survey's day to midnight of the last one's. For example, 16:30 on 20
    // March still gives 2020-03-20 00:00:00.
    void defaultPeriod_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("afternoon survey last") << "2020-03-02 09:00:00"
                                               << "2020-03-20 16:30:00"
                                               << "2020-03-02 00:00:00"
                                               << "2020-03-20 00:00:00";
        QTest::newRow("morning survey last") << "2020-03-02 09:00:00"
                                             << "2020-03-20 08:30:00"
                                             << "2020-03-02 00:00:00"
                                             << "2020-03-20 00:00:00";
        QTest::newRow("afternoon survey first") << "2020-03-02 15:00:00"
                                                << "2020-03-20 08:30:00"
                                                << "2020-03-02 00:00:00"
                                                << "2020-03-20 00:00:00";
    }
    void defaultPeriod() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, start);
        QFETCH(QString, end);
        survey("P1", first, {0.5}, {1}, {1});
        // The second survey goes to K2, so with no hole chosen (empty current text) the period
        // spans both holes.
        survey("P1", last, {0.5}, {1}, {1}, "K2");
        auto w = open();
        QCOMPARE(child<QComboBox>(*w, "ComboBox1")->count(), 2);
        QCOMPARE(child<QComboBox>(*w, "ComboBox1")->currentText(), QString());
        QCOMPARE(child<QDateTimeEdit>(*w, "DatePStart")->dateTime(), at(start));
        QCOMPARE(child<QDateTimeEdit>(*w, "DatePEnd")->dateTime(), at(end));
    }

    // The default period holds every survey of the hole, the first and the last whatever their
    // time of day; picking the last day again in the calendar still includes its survey.
    void defaultPeriodShowsEverySurvey() {
        // Eight K1 surveys from 2 to 9 March, the first at 15:00 and the rest at 09:00. arg pads
        // the day to two digits, giving "2020-03-02 15:00:00" for day 0.
        for (int day = 0; day < 8; ++day)
            survey("P1",
                   QString("2020-03-%1 %2:00:00")
                       .arg(day + 2, 2, 10, QChar('0'))
                       .arg(day == 0 ? 15 : 9),
                   {0.5}, {1}, {1});
        auto w = open();
        chooseHole(*w, "K1");
        QCOMPARE(child<QDateTimeEdit>(*w, "DatePStart")->date(), QDate(2020, 3, 2));
        QCOMPARE(child<QDateTimeEdit>(*w, "DatePEnd")->date(), QDate(2020, 3, 9));
        click(*w, "BitBtn3");
        // BitBtn3 ("图形") queries and shows the chart, with all eight surveys drawn.
        QCOMPARE(w->chartData().surveys.size(), size_t(8));
        // The eighth survey's boxes start a second legend row; the chart page scrolls to it.
        const QList<QCheckBox*> boxes = reverseBoxes(*w);
        QCOMPARE(boxes.size(), 16);
        for (const QCheckBox* box : boxes)
            QVERIFY(box->geometry().bottom() < box->parentWidget()->height());
        // Picking 9 March again as the end and querying must still find that day's 09:00 survey,
        // although the end picker holds midnight.
        pickDay(child<QDateTimeEdit>(*w, "DatePEnd"), QDate(2020, 3, 9));
        click(*w, "BitBtn1");
        QCOMPARE(w->chartData().surveys.size(), size_t(8));
        // A period of one day is a period: that day's survey.
        pickDay(child<QDateTimeEdit>(*w, "DatePStart"), QDate(2020, 3, 9));
        click(*w, "BitBtn1");
        QCOMPARE(w->chartData().surveys.size(), size_t(1));
        QVERIFY(dialogs->calls.isEmpty());
    }

    void choosingAHoleSetsItsPeriodAndZeroSurvey() {
        threeSurveys();
        // Stores K1's zero survey in the settings file before the window opens, so choosing K1
        // shows its date and time in the zero editors.
        settings->writeString(ResultQuery::kZeroSection, "K1", "2020-03-10 09:05:00");
        auto w = open();
        chooseHole(*w, "K1");
        // From the first survey's day to the last survey's day.
        QCOMPARE(child<QDateTimeEdit>(*w, "DatePStart")->dateTime(), at("2020-03-10 00:00:00"));
        QCOMPARE(child<QDateTimeEdit>(*w, "DatePEnd")->dateTime(), at("2020-03-12 00:00:00"));
        QCOMPARE(child<QDateTimeEdit>(*w, "DateTimePicker1")->date(), QDate(2020, 3, 10));
        QCOMPARE(child<QComboBox>(*w, "ComboBox2")->currentText(), QString("09:05:00"));
        // A hole without results leaves the pickers as they are.
        chooseHole(*w, "K9");
        QCOMPARE(child<QDateTimeEdit>(*w, "DatePStart")->dateTime(), at("2020-03-10 00:00:00"));
        QCOMPARE(child<QDateTimeEdit>(*w, "DatePEnd")->dateTime(), at("2020-03-12 00:00:00"));
        QVERIFY(dialogs->calls.isEmpty());
    }

    // The monitoring analysis is asked for the hole and the period on screen, the end day
    // included whole.
    void monitoringIsAskedForTheShownHoleAndPeriod() {
        threeSurveys();
        auto w = open();
        chooseHole(*w, "K1");
        // The spy records each monitoringRequested emission with its arguments: hole, start and
        // end.
        QSignalSpy asked(w.get(), &ResultQueryWindow::monitoringRequested);
        trigger(*w, "N_Monitor");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0][0].toString(), QString("K1"));
        QCOMPARE(asked[0][1].toDateTime(), at("2020-03-10 00:00:00"));
        // The end is the end picker's day at 23:59:59, so the last day's 14:30 surveys fall
        // inside.
        QCOMPARE(asked[0][2].toDateTime(), at("2020-03-12 23:59:59"));
        QVERIFY(dialogs->calls.isEmpty());
    }

    void queryChecks() {
        threeSurveys();
        auto w = open();
        chooseHole(*w, "K1");
        // Start after end is rejected before any data is read: the error dialog appears and the
        // temp table stays empty.
        setPeriod(*w, "2020-03-11 00:00:00", "2020-03-10 00:00:00");
        click(*w, "BitBtn1");
        QCOMPARE(dialogs->last().text, QString("开始时间不能大于或等于结束时间！"));
        QCOMPARE(dialogs->last().caption, QString("错误提示"));
        QCOMPARE(count("temp"), 0);
        setPeriod(*w, "2020-03-01 00:00:00", "2020-03-31 00:00:00");
        // A hole name of only spaces counts as no hole for BitBtn2, the relative view.
        chooseHole(*w, "  ");
        click(*w, "BitBtn2");
        QCOMPARE(dialogs->last().text, QString("请选择一个测孔!"));
        QCOMPARE(dialogs->last().caption, QString("提示信息"));
        // The stopped query did not give the grid the twelve results columns.
        QCOMPARE(grid(*w)->colCount() == 12, false);
        // "图形" shows the chart page even when its query stops at a check.
        click(*w, "BitBtn3");
        QCOMPARE(child<QStackedWidget>(*w, "Notebook1")->currentWidget()->objectName(),
                 QString("cure"));
    }

    void resultsView() {
        threeSurveys();
        auto w = queried();
        StringGrid* g = grid(*w);
        // Twelve columns; ten rows are the header plus nine K1 rows.
        QCOMPARE(g->colCount(), 12);
        QCOMPARE(g->gridRowCount(), 10);
        QCOMPARE(
            g->grid().rowTexts(0),
            (QStringList{"序号", "测孔名称", "0测点编号", "0测量时间", "180测点编号", "180测量时间",
                         "孔深(m)", "深度(m)", "X差/2", "Y差/2", "X累积", "Y累积"}));
        QCOMPARE(g->colWidth(3), 105);
        // Worked row 1: X累积 6 is 1 + 2 + 3 and Y累积 -6 is -1 - 2 - 3. These are P1 09:05's readings
        // at 0.5, 1.0 and 1.5 m, summed from 0.5 m downwards.
        QCOMPARE(g->grid().rowTexts(1),
                 (QStringList{"1", "K1", "P1", "2020-03-10 09:05:00", "P1", "2020-03-10 09:15:00",
                              "2", "0.5", "1", "-1", "6", "-6"}));
        // Six P1 rows come before three P2 rows.
        QCOMPARE(column(*w, 2),
                 (QStringList{"P1", "P1", "P1", "P1", "P1", "P1", "P2", "P2", "P2"}));
        // Colours by survey in time order: P1 09:05 first, then P1 and P2 of 14:30.
        QCOMPARE(w->rowColour(1), std::optional<QColor>(SurveyColors::of(0)));
        QCOMPARE(w->rowColour(4), std::optional<QColor>(SurveyColors::of(1)));
        QCOMPARE(w->rowColour(7), std::optional<QColor>(SurveyColors::of(2)));
        QCOMPARE(w->chartData().surveys.size(), size_t(3));
        QCOMPARE(w->chartData().hole, QString("K1"));
        // The other two surveys reach 6 at 0.5 m, so 7.5 is the largest X cumulative of the three.
        QCOMPARE(w->chartData().scaleX, 7.5f); // P1 14:30 at 0.5 m: 1.5 + 2 + 4
        QVERIFY(!w->chartPicture().isNull());
        // Saving changes is on after a successful results query.
        QVERIFY(child<QAction>(*w, "tb_csavedata")->isEnabled());
        QCOMPARE(child<QStackedWidget>(*w, "Notebook1")->currentWidget()->objectName(),
                 QString("data"));
        // An empty period keeps what is shown.
        setPeriod(*w, "2019-01-01 00:00:00", "2019-02-01 00:00:00");
        click(*w, "BitBtn1");
        // The 2019 period has no rows. The grid drops to the header and one blank row, while the
        // chart data still hold March's three surveys.
        QCOMPARE(g->gridRowCount(), 2);
        QCOMPARE(w->chartData().surveys.size(), size_t(3));
    }

    void relativeView() {
        threeSurveys();
        // The stored zero time has a one-digit hour, "9:05:00". Rows 1 to 3 below still come out
        // as the zero survey, so the time is matched as a time and not as text.
        settings->writeString(ResultQuery::kZeroSection, "K1", "2020-03-10 9:05:00");
        auto w = open();
        chooseHole(*w, "K1");
        // No period is set here: BitBtn2 uses the one that choosing K1 put in the pickers, 10 to
        // 12 March.
        click(*w, "BitBtn2");
        // In the relative view, saving and deleting are off.
        QVERIFY(!child<QAction>(*w, "tb_csavedata")->isEnabled());
        QVERIFY(!child<QAction>(*w, "ToolButton1")->isEnabled());
        StringGrid* g = grid(*w);
        QCOMPARE(g->cell(11, 0), QString("Y相对差累积"));
        QCOMPARE(g->colWidth(11), 80);
        QCOMPARE(g->gridRowCount(), 10);
        // The zero survey itself: zeros in all four relative columns.
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(g->grid().rowTexts(r).mid(8), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(w->rowColour(1), std::optional<QColor>(SurveyColors::of(0)));
        // "保存修改" stays off even if a later query stops at its checks.
        chooseHole(*w, "");
        click(*w, "BitBtn1");
        QVERIFY(!child<QAction>(*w, "tb_csavedata")->isEnabled());
    }

    void zeroSurveyEditing() {
        threeSurveys();
        auto w = open();
        // Without a hole, Button3 only prompts and keeps its caption.
        click(*w, "Button3");
        QCOMPARE(dialogs->last().text, QString("请选择一个测孔!"));
        QCOMPARE(child<QPushButton>(*w, "Button3")->text(), QString("更改零值"));
        chooseHole(*w, "K1");
        click(*w, "Button3");
        // With a hole, Button3 becomes the confirm button. The date editor opens, and the time
        // list waits for a day.
        QCOMPARE(child<QPushButton>(*w, "Button3")->text(), QString("确定"));
        auto* picker = child<QDateTimeEdit>(*w, "DateTimePicker1");
        auto* times = child<QComboBox>(*w, "ComboBox2");
        QVERIFY(picker->isEnabled());
        QVERIFY(!times->isEnabled());
        dialogs->clear();
        // 12 March holds both P1 and P2 at 14:30, yet the list shows that time once, with nothing
        // preselected.
        pickDay(picker, QDate(2020, 3, 12));
        QVERIFY(times->isEnabled());
        QCOMPARE(times->count(), 1);
        QCOMPARE(times->itemText(0), QString("14:30:00"));
        QCOMPARE(times->currentText(), QString());
        // A day without K1 data clears the list and says so, naming the hole.
        pickDay(picker, QDate(2020, 3, 14));
        QCOMPARE(dialogs->last().text, QString("测孔名为：K1 在此日期里没有数据！"));
        QCOMPARE(dialogs->last().caption, QString("提示信息"));
        QCOMPARE(times->count(), 0);
        // An empty time stores midnight.
        click(*w, "Button3");
        QCOMPARE(settings->readString(ResultQuery::kZeroSection, "K1"),
                 QString("2020-03-14 00:00:00"));
        QCOMPARE(child<QPushButton>(*w, "Button3")->text(), QString("更改零值"));
        QVERIFY(!picker->isEnabled());
        QVERIFY(!times->isEnabled());
        // A chosen time is stored as listed and finds its survey.
        click(*w, "Button3");
        pickDay(picker, QDate(2020, 3, 10));
        // Index 0 is "09:05:00", the only time on 10 March. The stored text then equals that
        // survey's time0, and the relative query finds nine rows again.
        times->setCurrentIndex(0);
        click(*w, "Button3");
        QCOMPARE(settings->readString(ResultQuery::kZeroSection, "K1"),
                 QString("2020-03-10 09:05:00"));
        click(*w, "BitBtn2");
        QCOMPARE(grid(*w)->gridRowCount(), 10);
    }

    void reverseBoxesNegateAndRestore() {
        threeSurveys();
        auto w = open();
        chooseHole(*w, "K1");
        setPeriod(*w, "2020-03-01 00:00:00", "2020-03-31 00:00:00");
        // "图形" queries and switches to the chart page, named "cure".
        click(*w, "BitBtn3");
        QCOMPARE(child<QStackedWidget>(*w, "Notebook1")->currentWidget()->objectName(),
                 QString("cure"));
        auto* x0 = child<QCheckBox>(*w, "reverseX0");
        auto* y2 = child<QCheckBox>(*w, "reverseY2");
        QVERIFY(x0->isVisible() && y2->isVisible());
        QCOMPARE(x0->text(), QString("X反向"));
        const QImage before = w->chartPicture();
        // Survey 0 (P1 09:05) X values before reversal, kept to compare after two clicks.
        const std::vector<float> xs = w->chartData().surveys[0].xs;
        // One click negates survey 0's X values in the chart data and in the grid: row 1's X累积
        // goes from 6 to -6, and the picture is redrawn.
        x0->click();
        QVERIFY(x0->isChecked());
        QCOMPARE(w->chartData().surveys[0].xs[0], -xs[0]);
        QCOMPARE(grid(*w)->cell(10, 1), QString("-6"));
        QVERIFY(w->chartPicture() != before);
        // The same boxes stay, with their tick.
        QCOMPARE(child<QCheckBox>(*w, "reverseX0"), x0);
        // A second click restores the X values and the picture exactly.
        x0->click();
        QCOMPARE(w->chartData().surveys[0].xs, xs);
        QCOMPARE(grid(*w)->cell(10, 1), QString("6"));
        QCOMPARE(w->chartPicture(), before);
        // Reversal stays out of md until saved. Every stored addx of these surveys is positive, so
        // a written reversal would show up here.
        QCOMPARE(count("md", "addx<0"), 0);
        // A new query replaces the boxes, hidden until "图形".
        click(*w, "BitBtn1");
        QVERIFY(!child<QCheckBox>(*w, "reverseX0")->isVisible());
    }

    // B7 and A3 map to the hole name 北孔 in settings; C1 has no name. Each data row gives the hole
    // typed, the point numbers expected in column 2 and the hole names expected in column 1.
    void rawView_data() {
        QTest::addColumn<QString>("hole");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("holes");
        QTest::newRow("a borehole of two point numbers")
            << "北孔" << QStringList{"A3", "B7", "B7"} << QStringList{"北孔", "北孔", "北孔"};
        QTest::newRow("a plain point number") << "C1" << QStringList{"C1"} << QStringList{""};
        QTest::newRow("no hole: every reading")
            << "" << QStringList{"A3", "B7", "B7", "C1"} << QStringList{"北孔", "北孔", "北孔", ""};
    }
    void rawView() {
        QFETCH(QString, hole);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, holes);
        settings->writeString(ResultQuery::kHoleNamesSection, "B7", "北孔");
        settings->writeString(ResultQuery::kHoleNamesSection, "A3", "北孔");
        // Each raw reading goes into mb with hole length 20, X 1.25 and Y -3.5; only point number,
        // time and depth vary.
        const auto add = [&](const QString& no, const QString& t, double deep) {
            db->ExecSQL1("insert into mb(sensorno,meatime,holelong,deep,Xmm,Ymm) "
                         "values(?,?,?,?,?,?)",
                         {no, t, 20.0, deep, 1.25, -3.5});
        };
        // B7's 1.0 m reading is inserted before its 0.5 m one, yet row 2 below shows 0.5. The raw
        // view therefore orders these readings by depth, not by insertion.
        add("B7", "2020-03-10 08:00:00", 1.0);
        add("B7", "2020-03-10 08:00:00", 0.5);
        add("A3", "2020-03-11 08:00:00", 0.5);
        add("C1", "2020-03-12 08:00:00", 0.5);
        auto w = open();
        chooseHole(*w, hole);
        setPeriod(*w, "2020-03-01 00:00:00", "2020-03-31 00:00:00");
        // BitBtn4 shows mb's raw readings instead of results.
        click(*w, "BitBtn4");
        StringGrid* g = grid(*w);
        QCOMPARE(g->colCount(), 8);
        QCOMPARE(g->cell(1, 0), QString("     测孔名称"));
        QCOMPARE(g->colWidth(3), 140);
        // A hole name selects every point number mapped to it. A name with no mapping is taken as
        // a point number, and its hole cell stays blank. An empty name shows every reading.
        QCOMPARE(column(*w, 2), numbers);
        QCOMPARE(column(*w, 1), holes);
        // Raw rows get no survey colour.
        QVERIFY(!w->rowColour(1));
        if (hole == "北孔")
            QCOMPARE(g->grid().rowTexts(2).mid(2),
                     (QStringList{"B7", "2020-03-10 08:00:00", "20", "0.5", "1.25", "-3.5"}));
    }

    void deletingThreeRawRows() {
        // Five C1 readings at k * 0.5: 0.5, 1.0, 1.5, 2.0 and 2.5 m.
        for (int k = 1; k <= 5; ++k)
            db->ExecSQL1("insert into mb(sensorno,meatime,holelong,deep,Xmm,Ymm) "
                         "values('C1','2020-03-12 08:00:00',20,?,1,1)",
                         {k * 0.5});
        auto w = open();
        chooseHole(*w, "C1");
        setPeriod(*w, "2020-03-01 00:00:00", "2020-03-31 00:00:00");
        click(*w, "BitBtn4");
        // Rows 2 to 4 are the 1.0, 1.5 and 2.0 m readings.
        grid(*w)->selectRows(2, 4);
        // Answering No to the question deletes nothing.
        dialogs->answer(Dialogs::Answer::No);
        trigger(*w, "ToolButton1");
        QCOMPARE(count("mb"), 5);
        dialogs->answer(Dialogs::Answer::Yes);
        trigger(*w, "ToolButton1");
        QCOMPARE(dialogs->last().text, QString("确认要删除所选择的数据吗？"));
        QCOMPARE(dialogs->last().caption, QString("确认"));
        // Yes deletes the three readings from mb, leaving 5 - 3 = 2. The grid keeps its rows but
        // blanks the deleted ones, as the depth column shows.
        QCOMPARE(count("mb"), 2);
        QCOMPARE(count("mb", "deep in (0.5, 2.5)"), 2);
        QCOMPARE(column(*w, 5), (QStringList{"0.5", "", "", "", "2.5"}));
        // Deleting the blank rows again deletes nothing and raises nothing.
        dialogs->clear();
        // Rows 2 and 3 are now blank; only the question is asked and mb keeps two rows.
        grid(*w)->selectRows(2, 3);
        trigger(*w, "ToolButton1");
        QCOMPARE(dialogs->calls.size(), 1);
        QCOMPARE(count("mb"), 2);
        // Saving the raw view writes no table and says so.
        trigger(*w, "tb_csavedata");
        QCOMPARE(dialogs->last().caption, QString("提示"));
        QVERIFY(dialogs->last().text.contains("原始数据"));
        QCOMPARE(count("mb"), 2);
    }

    void deletingOnANewWindowTouchesNothing() {
        threeSurveys();
        auto w = open();
        // Nothing is shown or selected, so only the question appears and no row leaves md.
        trigger(*w, "ToolButton1");
        QCOMPARE(dialogs->calls.size(), 1); // the question alone, no database error
        // With nothing queried the save still reports success, and md keeps all ten rows of
        // threeSurveys.
        trigger(*w, "tb_csavedata");
        QCOMPARE(dialogs->last().text, QString("修改后的数据已保存！"));
        QCOMPARE(dialogs->last().caption, QString("提示"));
        QCOMPARE(count("md"), 10);
    }

    void savingAfterDeletionAndReversal() {
        threeSurveys();
        // An April survey of P1 that the March query does not show; it must survive the save.
        survey("P1", "2020-04-10 08:00:00", {0.5}, {1}, {1}); // outside the period
        auto w = queried();
        click(*w, "BitBtn3");
        child<QCheckBox>(*w, "reverseX0")->click(); // P1 09:05, rows 1-3
        // Rows 2 and 3 are P1 09:05 at 1.0 and 1.5 m.
        grid(*w)->selectRows(2, 3);
        trigger(*w, "ToolButton1");
        // Deletion removes the rows from md at once: eleven rows (ten plus April) less two leave
        // nine, while the grid blanks rows 2 and 3.
        QCOMPARE(column(*w, 7), (QStringList{"0.5", "", "", "0.5", "1", "1.5", "0.5", "1", "1.5"}));
        QCOMPARE(count("md"), 9);
        // A reversal after the deletion does not bring the deleted rows back.
        child<QCheckBox>(*w, "reverseY1")->click();
        child<QCheckBox>(*w, "reverseY1")->click();
        QCOMPARE(column(*w, 7), (QStringList{"0.5", "", "", "0.5", "1", "1.5", "0.5", "1", "1.5"}));
        trigger(*w, "tb_csavedata");
        QCOMPARE(dialogs->last().text, QString("修改后的数据已保存！"));
        // Only the 0.5 m row of P1 09:05 remains, its X累积 reversed to -6 and its Y still -6. The
        // other March surveys, the April one and K2's Q1 come back unchanged.
        QCOMPARE(md(),
                 (QStringList{"P1 03-10 09:05 0.5 -6 -6 100 100",
                              "P1 03-12 14:30 0.5 7.5 -3 100 100", "P1 03-12 14:30 1 6 -2 100 100",
                              "P1 03-12 14:30 1.5 4 -1 100 100", "P1 04-10 08:00 0.5 1 1 100 100",
                              "P2 03-12 14:30 0.5 6 3 100 100", "P2 03-12 14:30 1 4 2 100 100",
                              "P2 03-12 14:30 1.5 2 1 100 100", "Q1 03-11 10:00 0.5 9 9 100 100"}));
    }

    // After every row of a survey was deleted, a click on its box reads temp again: the boxes
    // are made from the new survey list, and each keeps the tick of its own survey.
    void reverseBoxesFollowTheSurveyList() {
        threeSurveys();
        auto w = queried();
        click(*w, "BitBtn3");
        // reverseX1 belongs to the second survey in time order.
        child<QCheckBox>(*w, "reverseX1")->click(); // P1 14:30
        grid(*w)->selectRows(1, 3);                 // every row of P1 09:05
        trigger(*w, "ToolButton1");
        // After the deletion survey 0 has no rows left. Clicking its box makes the window rebuild
        // the survey list and the legend.
        child<QCheckBox>(*w, "reverseY0")->click(); // the deleted survey's box
        QCOMPARE(w->chartData().surveys.size(), size_t(2));
        int shown = 0;
        for (const QCheckBox* box : reverseBoxes(*w))
            shown += box->isVisible() ? 1 : 0;
        // Two surveys with two boxes each: four visible.
        QCOMPARE(shown, 4);
        QCOMPARE(w->chartData().surveys[0].time0, QString("2020-03-12 14:30:00"));
        // The indices have shifted. P1 14:30 is now survey 0 and its X box carries its earlier
        // tick. P2 is survey 1, unticked. The click on the old reverseY0 does not reach the new
        // one.
        QVERIFY(child<QCheckBox>(*w, "reverseX0")->isChecked());  // P1 14:30 kept its tick
        QVERIFY(!child<QCheckBox>(*w, "reverseX1")->isChecked()); // P2 14:30
        QVERIFY(!child<QCheckBox>(*w, "reverseY0")->isChecked());
        QVERIFY(child<QCheckBox>(*w, "reverseX1")->isVisible());
    }

    void savingBlankRowsInTheMiddleKeepsTheRowsAfterThem() {
        threeSurveys();
        auto w = queried();
        // Row 1 is P1 09:05 at 0.5 m and row 5 is P1 14:30 at 1.0 m, so blanks lie before and
        // among the remaining rows.
        grid(*w)->selectRows(1, 1);
        trigger(*w, "ToolButton1");
        grid(*w)->selectRows(5, 5);
        trigger(*w, "ToolButton1");
        trigger(*w, "tb_csavedata");
        // 9 - 2 = 7 K1 rows remain after saving, and all seven carry sumx and sumy of 100,
        // including those after a blank row.
        QCOMPARE(count("md", "holename='K1'"), 7);
        QCOMPARE(count("md", "holename='K1' and sumx=100 and sumy=100"), 7);
    }

    void exportOfFortyResultRows() {
        // The workbook is read back through python with openpyxl; without it the test is skipped.
        if (python().isEmpty())
            QSKIP("python3 with openpyxl (package python3-openpyxl) is needed");
        // Four surveys, 001 to 004, on 10 to 13 March at 08:00. Each has ten depths from 0.5 to
        // 5.0 m and X and Y readings from 0.25 to 2.5, with a hole depth of 5 m. That makes 40
        // rows, or 41 with the header.
        for (int s = 0; s < 4; ++s) {
            std::vector<double> depths, values;
            for (int k = 1; k <= 10; ++k) {
                depths.push_back(k * 0.5);
                values.push_back(k * 0.25);
            }
            survey(QString("00%1").arg(s + 1), QString("2020-03-1%1 08:00:00").arg(s), depths,
                   values, values, "K1", 5);
        }
        auto w = queried();
        QCOMPARE(grid(*w)->gridRowCount(), 41);
        trigger(*w, "tb_xexcel");
        // The export opened exactly one file, which the fixture records.
        QCOMPARE(opened.size(), 1);
        QJsonObject book;
        QVERIFY(TestSupport::readXlsx(python(), opened[0], book));
        const QJsonObject cells = book["cells"].toObject();
        const auto cell = [&](const QString& ref) { return cells[ref].toObject(); };
        // Sheet row 1 stays empty, the header is row 2, and the 40 data rows fill rows 3 to 42.
        QCOMPARE(book["maxRow"].toInt(), 42);
        QVERIFY(cell("A1")["value"].isNull());
        QCOMPARE(cell("A2")["value"].toString(), QString("序号"));
        QCOMPARE(cell("L2")["value"].toString(), QString("Y累积"));
        // The serial number, point numbers and times are text ("@" format, type s), so "001" keeps
        // its zeros; depths and results are numbers.
        QCOMPARE(cell("C3")["value"].toString(), QString("001")); // leading zeros kept
        QCOMPARE(cell("C3")["format"].toString(), QString("@"));
        QCOMPARE(cell("D3")["type"].toString(), QString("s"));
        QCOMPARE(cell("A3")["format"].toString(), QString("@"));
        QCOMPARE(cell("G3")["type"].toString(), QString("n"));
        QCOMPARE(cell("G3")["format"].toString(), QString("General"));
        // Row 42 is survey 004 at 5.0 m. Its X累积 is its own reading alone, 10 × 0.25 = 2.5, since
        // nothing lies below it.
        QCOMPARE(cell("H42")["value"].toDouble(), 5.0);
        QCOMPARE(cell("K42")["value"].toDouble(), 2.5);
        QCOMPARE(cell("K42")["type"].toString(), QString("n"));
        QVERIFY(!cells.contains("A43"));
    }

    void savingTheChart() {
        threeSurveys();
        auto w = queried();
        // The chart folder does not exist before the first save.
        const QString folder = w->chartFolder();
        QVERIFY(!QFileInfo::exists(folder));
        dialogs->saveAs(dir->file("plain"));
        // tb_xsave opens the save dialog in the chart folder, creating it. "plain" has no
        // extension, so ".bmp" is added.
        trigger(*w, "tb_xsave");
        QCOMPARE(dialogs->calls[0].kind, QString("saveFile"));
        QCOMPARE(dialogs->calls[0].text, folder);
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QFileInfo::exists(dir->file("plain.bmp")));
        QCOMPARE(dialogs->last().text, QString("保存成功!"));
        QCOMPARE(dialogs->last().caption, QString("提示"));
        QImage saved(dir->file("plain.bmp"));
        // The file holds the chart picture at its own size, with a white corner.
        QCOMPARE(saved.size(), w->chartPicture().size());
        QCOMPARE(saved.pixelColor(5, 5), QColor(Qt::white));

        dialogs->clear();
        dialogs->saveAs(dir->file("named.BMP"));
        // N_SaveP starts in the home folder. A name already ending in ".BMP" is kept as given,
        // with no second extension.
        trigger(*w, "N_SaveP");
        QCOMPARE(dialogs->calls[0].text, QDir::homePath());
        QVERIFY(QFileInfo::exists(dir->file("named.BMP")));
        QVERIFY(!QFileInfo::exists(dir->file("named.BMP.bmp")));

        dialogs->clear();
        // After clear no file name is scripted, so the save dialog is the only call and nothing is
        // written.
        trigger(*w, "N_SaveP"); // cancelled
        QCOMPARE(dialogs->calls.size(), 1);
    }

    // The file really written is the one asked about: a name without ".bmp" gets it, a name
    // with it (any case) is kept, and an existing file is replaced only after "是".
    void savingTheChartOverAnExistingFile_data() {
        // Each row gives the name typed, the file that is actually written and asked about, and
        // the answer to the replace question.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("replace");
        QTest::newRow("chart, declined") << "chart"
                                         << "chart.bmp" << false;
        QTest::newRow("chart, replaced") << "chart"
                                         << "chart.bmp" << true;
        QTest::newRow("chart.bmp, replaced") << "chart.bmp"
                                             << "chart.bmp" << true;
        QTest::newRow("CHART.BMP, declined") << "CHART.BMP"
                                             << "CHART.BMP" << false;
    }
    void savingTheChartOverAnExistingFile() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(bool, replace);
        threeSurveys();
        auto w = queried();
        {
            // The existing file holds three bytes that are no image, so QImage of it stays null
            // unless the chart replaced it.
            QFile old(dir->file(written));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        dialogs->saveAs(dir->file(chosen));
        dialogs->answer(replace ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        trigger(*w, "N_SaveP");
        // The calls are the save dialog, the replace question and, after "是", the success note.
        QCOMPARE(dialogs->calls.size(), replace ? 3 : 2);
        QCOMPARE(dialogs->calls[1].text, QString("文件%1已经存在，要替换它吗？")
                                             .arg(QDir::toNativeSeparators(dir->file(written))));
        QCOMPARE(dialogs->calls[1].caption, QString("确认"));
        QCOMPARE(QImage(dir->file(written)).isNull(), !replace);
        // No doubled extension is written in any row.
        QVERIFY(!QFileInfo::exists(dir->file(written + ".bmp")));
        if (replace)
            QCOMPARE(dialogs->last().text, QString("保存成功!"));
    }

    // A query that fails half-way leaves nothing that "保存修改" could write back: md keeps
    // every row, and the tools that change the database are off until a query succeeds.
    void failedQueryThenSaveLeavesMdUnchanged() {
        threeSurveys();
        auto w = queried();
        const QStringList before = md();
        // Renaming md away makes the next query fail inside the database.
        db->ExecSQL1("alter table md rename to md_away");
        click(*w, "BitBtn1");
        // The failure is shown under the application title, its text starting with the
        // database-failure line.
        QCOMPARE(dialogs->last().caption, ErrorReport::kAppTitle);
        QVERIFY(dialogs->last().text.startsWith(ErrorReport::kDatabaseFailureLine));
        db->ExecSQL1("alter table md_away rename to md");
        // The table is back, but the failed query left saving and deleting off.
        QVERIFY(!child<QAction>(*w, "tb_csavedata")->isEnabled());
        QVERIFY(!child<QAction>(*w, "ToolButton1")->isEnabled());
        dialogs->clear();
        // Neither triggering the disabled action nor activating it runs the save: no success note
        // appears and md is unchanged.
        trigger(*w, "tb_csavedata");
        w->findChild<QAction*>("tb_csavedata")->activate(QAction::Trigger);
        QVERIFY(!dialogs->texts().contains("修改后的数据已保存！"));
        QCOMPARE(md(), before);
        // A query that succeeds gives them back.
        click(*w, "BitBtn1");
        QVERIFY(child<QAction>(*w, "tb_csavedata")->isEnabled());
    }

    // "保存修改" replaces the rows of the hole and days the grid was filled from, whatever the
    // pickers show by then; a survey late on the last day belongs to the period.
    void savingClearsThePeriodOfTheGrid() {
        threeSurveys();
        // 18:00 on 31 March is after the end picker's midnight, yet the query counts it, giving
        // four surveys.
        survey("P1", "2020-03-31 18:00:00", {0.5}, {1}, {1}); // late on the last day
        survey("P1", "2020-04-10 08:00:00", {0.5}, {1}, {1}); // outside the period
        auto w = queried();
        QCOMPARE(w->chartData().surveys.size(), size_t(4));
        // Widening the pickers to the whole year after the query must not widen what the save
        // clears.
        setPeriod(*w, "2020-01-01 00:00:00", "2020-12-31 00:00:00");
        grid(*w)->selectRows(1, 1);
        trigger(*w, "ToolButton1");
        trigger(*w, "tb_csavedata");
        // K1 had 9 + 1 + 1 = 11 rows. Deleting row 1 leaves 10: the late March survey is written
        // back and the April one kept.
        QCOMPARE(count("md", "holename='K1'"), 10);
        QCOMPARE(count("md", "time0='2020-04-10 08:00:00'"), 1);
        QCOMPARE(count("md", "time0='2020-03-31 18:00:00'"), 1);
    }

    // Enter presses no button: a hole name typed and Enter pressed twice stores no zero
    // survey, and the wheel over the boxes without focus changes nothing.
    void enterAndWheelChangeNothing() {
        threeSurveys();
        auto w = open();
        // Waits until the window is shown, so focus and key events reach the widgets.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* hole = child<QComboBox>(*w, "ComboBox1");
        hole->setFocus();
        hole->setEditText("南坡二号孔");
        // Return is pressed twice in the hole box. Neither press clicks Button3: its caption stays
        // and the zero section stays empty.
        QTest::keyClick(hole, Qt::Key_Return);
        QTest::keyClick(hole, Qt::Key_Return);
        QCOMPARE(child<QPushButton>(*w, "Button3")->text(), QString("更改零值"));
        QVERIFY(settings->readSection(ResultQuery::kZeroSection).isEmpty());
        QVERIFY(dialogs->calls.isEmpty());
        hole->setEditText("K1");
        // Focus goes to a button, so the boxes below get the wheel without focus.
        child<QPushButton>(*w, "BitBtn1")->setFocus();
        const QDate start = child<QDateTimeEdit>(*w, "DatePStart")->date();
        for (const char* name : {"ComboBox1", "DatePStart"}) {
            auto* box = child<QWidget>(*w, name);
            const QPointF at(box->width() / 2.0, box->height() / 2.0);
            // One wheel notch downwards (an angle delta of -120) at the box centre.
            QWheelEvent notch(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &notch);
        }
        // The hole and the start date are as they were before the wheel.
        QCOMPARE(hole->currentText(), QString("K1"));
        QCOMPARE(child<QDateTimeEdit>(*w, "DatePStart")->date(), start);
    }

    // Typing the zero date looks nothing up; the date chosen with Enter does, once.
    void zeroDateActsWhenChosen() {
        threeSurveys();
        auto w = open();
        chooseHole(*w, "K1");
        click(*w, "Button3");
        auto* picker = child<QDateTimeEdit>(*w, "DateTimePicker1");
        picker->setFocus();
        // End and two backspaces edit the end of the date text, then "14" is typed; typing alone
        // raises no dialog.
        QTest::keyClick(picker, Qt::Key_End);
        QTest::keyClick(picker, Qt::Key_Backspace);
        QTest::keyClick(picker, Qt::Key_Backspace);
        QTest::keyClicks(picker, "14");
        QVERIFY(dialogs->calls.isEmpty());
        // Return makes the date chosen: one lookup, which finds no K1 data for the typed date.
        QTest::keyClick(picker, Qt::Key_Return);
        QCOMPARE(dialogs->texts(), QStringList{"测孔名为：K1 在此日期里没有数据！"});
        // The day already shown, clicked in the calendar, is looked up again.
        pickDay(picker, picker->date());
        QCOMPARE(dialogs->calls.size(), 2);
    }

    // A zero time that is not a time is the user's input, said in Chinese.
    void zeroTimeThatIsNoTime() {
        threeSurveys();
        auto w = open();
        chooseHole(*w, "K1");
        // "abc" in the zero time box is no time. The relative query reports it once, quoted, as an
        // input error.
        child<QComboBox>(*w, "ComboBox2")->setEditText("abc");
        click(*w, "BitBtn2");
        QCOMPARE(dialogs->texts().size(), 1);
        QVERIFY(dialogs->last().text.startsWith("零值时刻“"));
        QCOMPARE(dialogs->last().caption, QString("错误提示"));
    }

    // A file that cannot be opened when the window opens (locked, damaged) is said in
    // Chinese; the window opens, and queries once the file can be read.
    void opensWhenTheFileCannotBeRead() {
        // Runs only where the database is a local file that can be moved.
        if (TestSupport::onServer())
            QSKIP("a server has no file to take away");
        threeSurveys();
        // The fixture's connection is closed so the file can be moved away.
        db.reset();
        const QString path = dir->file("data.db");
        QVERIFY(QFile::rename(path, path + ".away"));
        {
            QFile junk(path);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            // 4096 bytes of 'x' take the database's place: a file that exists but cannot be opened
            // as one.
            junk.write(QByteArray(4096, 'x'));
        }
        auto w = open();
        // Exactly one message appears, and the window stays open.
        QCOMPARE(dialogs->texts().size(), 1);
        QVERIFY(dialogs->last().text.startsWith("现在不能打开数据库文件"));
        QVERIFY(w->isVisible());
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(path + ".away", path));
        // With the real file back, choosing and querying work with no further dialog: still one
        // text, and nine rows under the header.
        chooseHole(*w, "K1");
        setPeriod(*w, "2020-03-01 00:00:00", "2020-03-31 00:00:00");
        click(*w, "BitBtn1");
        QCOMPARE(dialogs->texts().size(), 1);
        QCOMPARE(grid(*w)->gridRowCount(), 10);
        // The fixture's connection is reopened for cleanup.
        db = std::make_unique<Database>();
        QVERIFY(db->open(dir->path()));
    }

    void printingTheChart() {
        threeSurveys();
        // The scripted dialogs are released, and PdfDialogs, made before the window, answers its
        // dialogs and sends print output to pdfPath.
        dialogs.reset();
        PdfDialogs pdf;
        pdf.pdfPath = dir->file("chart.pdf");
        auto w = queried();
        trigger(*w, "N_PrintP");
        QCOMPARE(pdf.calls.last().kind, QString("printerSetup"));
        // The printer setup was shown, and more than 1000 bytes of PDF were written.
        QVERIFY(QFileInfo(pdf.pdfPath).size() > 1000);
        // A printer that cannot print.
        pdf.pdfPath = dir->file("missing/folder/chart.pdf");
        trigger(*w, "N_PrintP");
        QCOMPARE(pdf.last().text, QString("没有可供使用的打印机"));
    }

    void printDialogCancelledPrintsNothing() {
        auto w = open();
        // With nothing queried and no scripted answer, only the printer setup appears.
        trigger(*w, "N_PrintP");
        QCOMPARE(dialogs->calls.size(), 1);
        QCOMPARE(dialogs->last().kind, QString("printerSetup"));
    }

    void coordinateReadout() {
        threeSurveys();
        auto w = queried();
        click(*w, "BitBtn3");
        auto* view = child<ChartPictureView>(*w, "Image1");
        // The query drew the chart behind the table page; shown, the page holds the surveys'
        // curves, not the blank picture it started with.
        const QImage& shown = view->picture();
        int drawn = 0;
        // Counts non-white pixels on every second row and column, a quarter of the picture; more
        // than 100 shows that curves were drawn.
        for (int y = 0; y < shown.height(); y += 2)
            for (int x = 0; x < shown.width(); x += 2)
                drawn += shown.pixel(x, y) != qRgb(255, 255, 255);
        QVERIFY(drawn > 100);
        auto* label = child<QLabel>(*w, "Label4");
        // The X and Y profile panel bounds for the picture's size, which the read-out uses to map
        // pixels to values.
        const PanelBounds x = ProfileChart::xPanel(w->chartPicture().size());
        const PanelBounds y = ProfileChart::yPanel(w->chartPicture().size());
        // A point in the X panel's centre, 20 px below its top.
        const QPoint inside(x.centre, x.top + 20);
        QTest::mouseMove(view, inside);
        QVERIFY(!label->isVisible()); // off until switched on
        // tb_xzb switches the read-out on and checks the menu's N2 with it.
        trigger(*w, "tb_xzb");
        QVERIFY(child<QAction>(*w, "N2")->isChecked());
        // The pointer moves one pixel, so a fresh move event reaches the view.
        QTest::mouseMove(view, inside + QPoint(1, 0));
        QVERIFY(label->isVisible());
        // The text ends with the depth: 20 px over the panel height, times the 2 m hole depth. A
        // 400 px panel, for example, gives 20 / 400 × 2 = 0.10.
        QVERIFY(
            label->text().endsWith(" " + QString::number(20.0 / (x.bottom - x.top) * 2.0, 'f', 2)));
        // The label sits 14 px above the pointer, its left edge at the pointer's x.
        QCOMPARE(label->pos(), inside + QPoint(1, -14));
        // Near the right edge the label goes left of the pointer.
        const QPoint right(y.right - 1, y.top + 20);
        QTest::mouseMove(view, right);
        QVERIFY(label->isVisible());
        QCOMPARE(label->x(), right.x() - label->width());
        // On a panel border no value is read, so the label hides.
        QTest::mouseMove(view, QPoint(x.left, x.top + 20)); // on the border
        QVERIFY(!label->isVisible());
        // Unchecking N2 unchecks tb_xzb too, and the label stays hidden afterwards.
        trigger(*w, "N2"); // the menu switches it off again
        QVERIFY(!child<QAction>(*w, "tb_xzb")->isChecked());
        QTest::mouseMove(view, inside);
        QVERIFY(!label->isVisible());
    }
};

// QTEST_MAIN builds the application and runs each private slot, with its data rows, between init
// and cleanup.
QTEST_MAIN(QueryWindowTest)
#include "query_window_test.moc"
