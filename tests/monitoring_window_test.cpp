// The borehole monitoring window driven through its widgets on a real database in a
// temporary program folder, with scripted dialogs: opening on a borehole and period, the
// input checks, warning levels and their marks, changing the reference survey, the
// displacement–time chart's depths and read-out, saving and printing a chart, the PDF report
// read back as text, and the workbook read back.
#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "monitoring/MonitoringWindow.h"
#include "monitoring/WarningLevels.h"
#include "store/Database.h"
#include "support/MdFixture.h"
#include "support/PdfDialogs.h"
#include "support/WindowFixture.h"
#include "ui/SheetExport.h"
#include "ui/StringGrid.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Monitoring;

namespace {
// Parses the fixed "yyyy-MM-dd HH:mm:ss" form and rebuilds the same date and clock time marked as
// UTC, so a period such as "2020-03-01 00:00:00" stays midnight of 1 March whatever the machine's
// time zone; text that does not parse gives an invalid date-time.
QDateTime at(const QString& text) {
    const QDateTime dt = QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss");
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}

// Runs pdftotext with layout kept and output sent to standard output ("-"); an empty string means
// it did not finish within 20 seconds or exited with an error, which is why callers check for
// emptiness before searching the text.
QString pdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// The fixture base, scripted with PdfDialogs, supplies what the tests use here: db, settings, dir,
// dialogs, opened, openerWorks, click, child and python.
class MonitoringWindowTest : public QObject, TestSupport::WindowFixture<PdfDialogs> {
    Q_OBJECT

    void survey(const QString& time0, const std::vector<double>& depths,
                const std::vector<double>& subx, const std::vector<double>& suby,
                const QString& hole = "K1") {
        // Stores one survey for the hole under "P1"; the 1.5 passed here is what reportReadBack
        // finds as the hole depth in the report.
        MdFixture::store(*db, MdFixture::pairOf(hole, "P1", time0, 1.5, depths, subx, suby));
    }
    // Relative to the first: X 3/2/0 and Y 1/0/0 half a day later (0.5/1.0/1.5 m), then X 4
    // and Y 4 at 0.5 m with no reading at 1.0 m.
    void threeSurveys() {
        // This earliest K1 survey is the default reference. The displayed X at a depth sums the
        // changes from that depth down, e.g. at 0.5 m after the second survey (2−1)+(4−2)+(3−3) =
        // 3.
        survey("2020-03-10 09:00:00", {0.5, 1.0, 1.5}, {1, 2, 3}, {0, 0, 0});
        survey("2020-03-10 21:00:00", {0.5, 1.0, 1.5}, {2, 4, 3}, {1, 0, 0});
        survey("2020-03-12 09:00:00", {0.5, 1.5}, {5, 3}, {4, 0});
        // The K2 survey only lists K2 in the hole box; its date falls inside K1's period but it
        // never shows in K1's grid.
        survey("2020-03-11 10:00:00", {0.5}, {9}, {9}, "K2");
    }
    // Opens on K1 for March 2020, which holds all three K1 surveys, and shows the window because
    // the query runs when it is shown.
    std::unique_ptr<MonitoringWindow> openOnK1() {
        auto w = std::make_unique<MonitoringWindow>(
            dir->path(), *settings, "K1", at("2020-03-01 00:00:00"), at("2020-03-31 00:00:00"));
        w->show();
        return w;
    }
    static StringGrid* grid(const MonitoringWindow& w) {
        return child<StringGrid>(w, "summaryGrid");
    }
    static QString status(const MonitoringWindow& w) {
        return child<QLabel>(w, "statusLine")->text();
    }
    // Fills the four level edits in the fixed order displacement warning, displacement alarm, rate
    // warning, rate alarm, then saves; texts needs at least four entries.
    static void setLevels(const MonitoringWindow& w, const QStringList& texts) {
        const char* names[] = {"displacementWarningEdit", "displacementAlarmEdit",
                               "rateWarningEdit", "rateAlarmEdit"};
        for (int i = 0; i < 4; ++i)
            child<QLineEdit>(w, names[i])->setText(texts[i]);
        click(w, "saveLevelsButton");
    }

private slots:
    // The report date checked in reportReadBack ("2021-06-15") comes from this fixed session time.
    void initTestCase() { QVERIFY(startSession(QDateTime(QDate(2021, 6, 15), QTime(10, 30)))); }
    void cleanupTestCase() { endSession(); }
    // Every test starts from a fresh program folder holding the same three K1 surveys and one K2
    // survey.
    void init() {
        QVERIFY(openProgramFolder());
        threeSurveys();
    }
    void cleanup() { closeProgramFolder(); }

    void openedOnABoreholeQueriesItWhenShown() {
        auto w = openOnK1();
        QCOMPARE(w->windowTitle(), QString("测孔监测分析"));
        // One heading row plus one row per K1 survey.
        QCOMPARE(grid(*w)->gridRowCount(), 4);
        // Row 2 is the second survey, 0.50 days after the reference: X 3.00 and Y 1.00 at 0.5 m
        // give a resultant √(3²+1²) = 3.16 at an angle of atan(1/3) = 18.4°, and 6.00 is the 3.00
        // mm over that half day.
        QCOMPARE(grid(*w)->grid().rowTexts(2).mid(1, 12),
                 QStringList({"2020-03-10 21:00", "", "0.50", "3.00", "0.5", "1.00", "0.5", "3.16",
                              "0.5", "18.4", "3.00", "6.00"}));
        // The survey without 1.0 m: its largest values come from the depths it has.
        QCOMPARE(grid(*w)->cell(4, 3), QString("4.00"));
        // Column 10 is the angle: X 4 and Y 4 give atan(4/4) = 45°.
        QCOMPARE(grid(*w)->cell(10, 3), QString("45.0"));
        QVERIFY2(status(*w).startsWith("测孔 K1：3 次测量，参考测量 2020-03-10 09:00。"),
                 qPrintable(status(*w)));
        // The status names each survey that lacks a depth the others have.
        QVERIFY(status(*w).contains("2020-03-12 09:00 缺 1.0 m"));
        QVERIFY(status(*w).contains("未设预警值。"));
        // The hole box lists every hole in the database, not only the one opened.
        QStringList holes;
        for (int i = 0; i < child<QComboBox>(*w, "holeBox")->count(); ++i)
            holes << child<QComboBox>(*w, "holeBox")->itemText(i);
        QCOMPARE(holes, QStringList({"K1", "K2"}));
        // Opening with valid input raises no dialog.
        QVERIFY(dialogs->calls.isEmpty());
    }

    // Opened without a borehole, the period runs from the first survey's day to the last
    // survey's day, whatever their times of day, and the query holds both; choosing a hole
    // gives the days of its own surveys. K3's surveys enclose those of K1 and K2.
    void defaultPeriodHoldsTheFirstAndLastSurvey_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("afternoon first, morning last") << "2020-03-02 15:00:00"
                                                       << "2020-03-20 09:00:00";
        QTest::newRow("morning first, afternoon last") << "2020-03-02 09:00:00"
                                                       << "2020-03-20 16:30:00";
        QTest::newRow("at midnight, just before midnight") << "2020-03-02 00:00:00"
                                                           << "2020-03-20 23:59:59";
    }
    void defaultPeriodHoldsTheFirstAndLastSurvey() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        survey(first, {0.5}, {1}, {1}, "K3");
        survey(last, {0.5}, {2}, {2}, "K3");
        // Opened without a hole or period, the window takes the period from the surveys of every
        // hole, so K3's 2 to 20 March also covers K1 (10 to 12 March) and K2 (11 March).
        auto w = std::make_unique<MonitoringWindow>(dir->path(), *settings);
        w->show();
        const auto period = [&] {
            return std::pair(child<QDateTimeEdit>(*w, "startPicker")->date(),
                             child<QDateTimeEdit>(*w, "endPicker")->date());
        };
        QCOMPARE(period(), std::pair(QDate(2020, 3, 2), QDate(2020, 3, 20)));
        // No hole is chosen until one is typed.
        QCOMPARE(child<QComboBox>(*w, "holeBox")->currentText(), QString());

        // Choosing K3 gives the same days because K3 holds both the earliest and latest survey.
        child<QComboBox>(*w, "holeBox")->setEditText("K3");
        QCOMPARE(period(), std::pair(QDate(2020, 3, 2), QDate(2020, 3, 20)));
        click(*w, "queryButton");
        // One heading row plus K3's two surveys.
        QCOMPARE(grid(*w)->gridRowCount(), 3);
        // A time shows its seconds only when they are not zero.
        QVERIFY(grid(*w)->cell(1, 1).startsWith(first.left(16)));
        // Compared by its first 16 characters because the "just before midnight" row also shows
        // ":59".
        QVERIFY(grid(*w)->cell(1, 2).startsWith(last.left(16)));

        // K1's last survey is in the morning of its last day.
        child<QComboBox>(*w, "holeBox")->setEditText("K1");
        // K1's period becomes 10 to 12 March; the end is the day of its last survey, not a time
        // after it.
        QCOMPARE(period(), std::pair(QDate(2020, 3, 10), QDate(2020, 3, 12)));
        click(*w, "queryButton");
        QCOMPARE(grid(*w)->gridRowCount(), 4);
        // The row 3 time confirms the 09:00 survey on the end day was included by the query.
        QCOMPARE(grid(*w)->cell(1, 3), QString("2020-03-12 09:00"));
        QVERIFY(dialogs->calls.isEmpty());
    }

    void inputChecks_data() {
        QTest::addColumn<QString>("hole");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        // A period is whole days with the end day included: one day is a period, a day
        // before the start is not.
        QTest::newRow("end before start") << "K1"
                                          << "2020-02-29 00:00:00"
                                          << "开始时间不能大于或等于结束时间！";
        // A hole of only a space counts as no hole chosen.
        QTest::newRow("no hole") << " "
                                 << "2020-03-31 00:00:00"
                                 << "请选择一个测孔!";
    }
    // Opens on K1 first so that the refused query can be shown to leave the earlier result in
    // place.
    void inputChecks() {
        QFETCH(QString, hole);
        QFETCH(QString, end);
        QFETCH(QString, message);
        auto w = openOnK1();
        child<QComboBox>(*w, "holeBox")->setEditText(hole);
        child<QDateTimeEdit>(*w, "startPicker")->setDateTime(at("2020-03-01 00:00:00"));
        child<QDateTimeEdit>(*w, "endPicker")->setDateTime(at(end));
        click(*w, "queryButton");
        // Exactly one message dialog, with the expected text, is raised for each refused input.
        QCOMPARE(dialogs->texts(), QStringList{message});
        // What was shown stays.
        QCOMPARE(grid(*w)->gridRowCount(), 4);
        QCOMPARE(w->series().hole, QString("K1"));
    }

    // A value at a level counts as past it; levels live per borehole in the settings file.
    void levelsMarkTheSummaryAndStay() {
        auto w = openOnK1();
        // The empty rate warning level stays unset, and " 10 " is stored without its spaces as
        // "10".
        setLevels(*w, {"3", "5", "", " 10 "});
        QVERIFY(dialogs->calls.isEmpty());
        QCOMPARE(settings->readString(kDisplacementWarningSection, "K1"), QString("3"));
        QCOMPARE(settings->readString(kDisplacementAlarmSection, "K1"), QString("5"));
        QCOMPARE(settings->readString(kRateWarningSection, "K1"), QString());
        QCOMPARE(settings->readString(kRateAlarmSection, "K1"), QString("10"));
        QCOMPARE(w->cellMark(4, 2), Mark::Warning); // X 3.00 meets the warning level exactly
        QCOMPARE(w->cellMark(6, 2), Mark::None);    // Y 1.00
        // Column 8 of row 3 is the resultant √(4²+4²) = 5.66, past the alarm level of 5.
        QCOMPARE(w->cellMark(8, 3), Mark::Alarm);   // resultant 5.66
        // Column 3 holds days since the reference, which never gets a mark.
        QCOMPARE(w->cellMark(3, 3), Mark::None);
        // Each survey is counted once, at its highest level: row 3 (X 4.00, resultant 5.66) is an
        // alarm only, and row 2 (X 3.00, resultant 3.16) is the single warning.
        QVERIFY2(status(*w).contains("超过累计位移报警值 5 mm：1 次测量，深度 0.5 m。"),
                 qPrintable(status(*w)));
        QVERIFY(status(*w).contains("超过累计位移预警值 3 mm：1 次测量，深度 0.5 m。"));

        // Another opening reads them back.
        w.reset();
        w = openOnK1();
        QCOMPARE(child<QLineEdit>(*w, "displacementAlarmEdit")->text(), QString("5"));
        QCOMPARE(w->cellMark(8, 3), Mark::Alarm);

        // A level that is not a number is refused and nothing is written.
        setLevels(*w, {"3", "abc", "", ""});
        QCOMPARE(dialogs->texts(), QStringList{"预警值必须是不小于0的数字，或者不填！"});
        QCOMPARE(settings->readString(kDisplacementAlarmSection, "K1"), QString("5"));
        QCOMPARE(w->cellMark(8, 3), Mark::Alarm);
    }

    void changingTheReferenceRecomputes() {
        auto w = openOnK1();
        // The first click starts editing the reference and relabels the button; the second click
        // at 228 confirms it.
        click(*w, "changeZeroButton");
        QCOMPARE(child<QPushButton>(*w, "changeZeroButton")->text(), QString("确定"));
        // 12 March has a single K1 survey, so the time box offers only 09:00:00.
        child<QDateTimeEdit>(*w, "zeroDatePicker")->setDate(QDate(2020, 3, 12));
        auto* times = child<QComboBox>(*w, "zeroTimeBox");
        QCOMPARE(times->count(), 1);
        QCOMPARE(times->currentText(), QString("09:00:00"));
        click(*w, "changeZeroButton");
        // The chosen reference is kept per hole in the settings file as full date and time text.
        QCOMPARE(settings->readString(kZeroSection, "K1"), QString("2020-03-12 09:00:00"));
        QCOMPARE(w->series().referenceTime, QString("2020-03-12 09:00:00"));
        // The new reference row shows X 0.00 against itself.
        QCOMPARE(grid(*w)->cell(4, 3), QString("0.00"));
        QCOMPARE(grid(*w)->cell(3, 1), QString("-2.00")); // days before the reference
        QVERIFY(status(*w).contains("参考测量 2020-03-12 09:00。"));
    }

    // A remembered time written without its leading zero stays as it is when the editing
    // starts, and still names the survey.
    void rememberedReferenceIsKeptWhileEditing() {
        // The first write puts a correctly formed time in place; the second overwrites it with the
        // hour lacking its leading zero, and the test checks that this second write succeeds.
        settings->writeString(kZeroSection, "K1", "2020-03-10 21:00:00");
        QVERIFY(settings->writeString(kZeroSection, "K1", "2020-03-10 9:00:00"));
        auto w = openOnK1();
        // The reference comes from the settings rather than being chosen by default.
        QCOMPARE(w->series().source, ReferenceSource::Setting);
        click(*w, "changeZeroButton");
        auto* times = child<QComboBox>(*w, "zeroTimeBox");
        // 10 March has two K1 surveys, at 09:00 and 21:00.
        QCOMPARE(times->count(), 2);
        QCOMPARE(times->currentText(), QString("9:00:00"));
        click(*w, "changeZeroButton");
        // Confirming without a change leaves the stored text exactly as written, while the series
        // holds the time in its full form.
        QCOMPARE(settings->readString(kZeroSection, "K1"), QString("2020-03-10 9:00:00"));
        QCOMPARE(w->series().referenceTime, QString("2020-03-10 09:00:00"));
    }

    void reportThatCannotBeWrittenSaysSo() {
        auto w = openOnK1();
        // The folder does not exist, so the report cannot be written there.
        const QString path = dir->file("missing/folder/report.pdf");
        dialogs->saveAs(path);
        click(*w, "reportButton");
        // A report that failed to write is not handed to a viewer.
        QVERIFY(opened.isEmpty());
        QCOMPARE(dialogs->last().caption, QString("错误提示"));
        QVERIFY2(dialogs->last().text.startsWith("监测报告写入失败：" + path),
                 qPrintable(dialogs->last().text));
    }

    void timeChartDepthsAndReadout() {
        auto w = openOnK1();
        // The top depth, which is also where the last survey's resultant is largest.
        QCOMPARE(w->chosenDepths(), std::vector<double>{0.5});
        // The time chart is drawn at 940 × 540 pixels.
        const QImage before = w->timeChartPicture();
        QCOMPARE(before.size(), QSize(940, 540));
        auto* depths = child<QListWidget>(*w, "depthList");
        QCOMPARE(depths->count(), 3);
        // Checking the third item (1.5 m) adds that depth, kept in depth order, and the chart is
        // redrawn.
        depths->item(2)->setCheckState(Qt::Checked);
        QCOMPARE(w->chosenDepths(), std::vector<double>({0.5, 1.5}));
        QVERIFY(w->timeChartPicture() != before);

        // The time chart page must be current for the view to receive mouse moves.
        child<QTabWidget>(*w, "pages")->setCurrentIndex(1);
        auto* view = child<QWidget>(*w, "timeChartView");
        QTest::mouseMove(view, QPoint(500, 300));
        auto* readout = child<QLabel>(*w, "readoutLabel");
        QVERIFY(TestSupport::waitFor([&] { return readout->isVisible(); }));
        // Inside the plot the read-out shows a date inside the data's days (10 to 12 March) and
        // ends in a value in mm.
        QVERIFY2(readout->text().startsWith("2020-03-1"), qPrintable(readout->text()));
        QVERIFY(readout->text().endsWith(" mm"));
        QTest::mouseMove(view, QPoint(5, 5)); // outside the plot
        QVERIFY(TestSupport::waitFor([&] { return !readout->isVisible(); }));
    }

    void saveAndPrintTheChart() {
        auto w = openOnK1();
        const QString base = dir->file("chart");
        dialogs->saveAs(base);
        // The save dialog is offered the program folder path with the chart's name appended
        // directly, with no separator.
        click(*w, "saveChartButton");
        QCOMPARE(dialogs->calls[0].text, dir->path() + "曲线图");
        QCOMPARE(dialogs->texts().last(), QString("保存成功!"));
        // The base path was given without an extension, so ".png" is added.
        QImage saved(base + ".png");
        QCOMPARE(saved.size(), QSize(940, 540));

        // The profile page saves both profiles side by side.
        child<QTabWidget>(*w, "pages")->setCurrentIndex(2);
        dialogs->saveAs(dir->file("profile.png"));
        click(*w, "saveChartButton");
        QCOMPARE(QImage(dir->file("profile.png")).size(), w->profilePicture().size());
        QCOMPARE(w->profilePicture().width(), 930);

        // The scripted print dialog sends the printout to this PDF; more than 1000 bytes shows
        // that something was drawn.
        dialogs->pdfPath = dir->file("printed.pdf");
        click(*w, "printChartButton");
        QVERIFY(QFileInfo(dialogs->pdfPath).size() > 1000);
    }

    void reportReadBack() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // The instrument name read from the settings appears in the report's header.
        settings->writeString("开启参数", "仪器类型", "QLTV-5200综合测斜仪");
        auto w = openOnK1();
        setLevels(*w, {"3", "5", "", ""});
        child<QLineEdit>(*w, "projectEdit")->setText("滨江大道基坑");
        child<QLineEdit>(*w, "companyEdit")->setText("华东勘测院");
        child<QPlainTextEdit>(*w, "notesEdit")
            ->setPlainText("坑底 0.5 m 处位移增大。\n请加密观测。");
        const QString path = dir->file("report");
        dialogs->saveAs(path);
        click(*w, "reportButton");
        // ".pdf" is added to the chosen path, and the written file is handed to the viewer.
        QCOMPARE(opened, QStringList{path + ".pdf"});
        QCOMPARE(dialogs->calls.size(), 1); // the file dialog only
        // The project name entered is remembered in the settings for the next report.
        QCOMPARE(settings->readString("监测报告", "工程名称"), QString("滨江大道基坑"));

        const QString text = pdfText(path + ".pdf");
        QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
        for (const QString& expected :
             {QString("测孔监测报告"), QString("工程名称：滨江大道基坑"),
              QString("监测单位：华东勘测院"), QString("测孔名称：K1"), QString("孔深(m)：1.5"),
              QString("仪器：QLTV-5200综合测斜仪"), QString("参考测量：2020-03-10 09:00"),
              QString("监测时段：2020-03-01 至 2020-03-31"), QString("报告日期：2021-06-15"),
              QString("2020-03-12 09:00：X 4.00 mm（深度 0.5 m）超过累计位移预警值；"),
              QString("合位移 5.66 mm（深度 0.5 m）超过累计位移报警值"),
              QString("坑底 0.5 m 处位移增大。"), QString("请加密观测。"),
              QString("2020-03-10 21:00")}) {
            QVERIFY2(text.contains(expected), qPrintable(expected + "\n" + text));
        }
        // Every page carries its number out of the total.
        const QRegularExpression pages("第\\s*(\\d+)\\s*页\\s*共\\s*(\\d+)\\s*页");
        int count = 0, total = 0;
        // count is the number of marks and total is the page total taken from the last mark, so
        // equal values mean every page carries a mark.
        for (auto it = pages.globalMatch(text); it.hasNext(); ++count)
            total = it.next().captured(2).toInt();
        QCOMPARE(count, total);
        QVERIFY(total >= 2);
    }

    void reportWithoutAViewerSaysWhereItIs() {
        // With the viewer failing, the report is still written and the message gives its path
        // instead.
        openerWorks = false;
        auto w = openOnK1();
        dialogs->saveAs(dir->file("r.pdf"));
        click(*w, "reportButton");
        QVERIFY(QFileInfo(dir->file("r.pdf")).size() > 1000);
        QCOMPARE(dialogs->last().text,
                 "监测报告已保存在" + dir->file("r.pdf") + "，但没有可以打开它的PDF阅读器。");
    }

    // No path is scripted through saveAs, so both file dialogs come back without a file and
    // nothing is opened or written in the folder.
    void cancelledDialogsWriteNothing() {
        auto w = openOnK1();
        click(*w, "reportButton");
        click(*w, "saveChartButton");
        QCOMPARE(opened, QStringList());
        QCOMPARE(QDir(dir->path()).entryList({"*.pdf", "*.png"}, QDir::Files), QStringList());
    }

    void nothingQueriedNothingToWrite() {
        // Without a hole nothing has been queried, so each of the three buttons refuses with the
        // same message.
        MonitoringWindow w(dir->path(), *settings);
        w.show();
        for (const char* button : {"reportButton", "exportButton", "saveChartButton"})
            click(w, button);
        QCOMPARE(dialogs->texts(), QStringList(3, "没有可用的监测数据，请先查询测孔！"));
    }

    void workbookReadBack() {
        if (python().isEmpty())
            QSKIP("python3 with openpyxl is not installed");
        auto w = openOnK1();
        // The export writes one workbook and hands it to the opener, which is where its path is
        // read from.
        click(*w, "exportButton");
        QCOMPARE(opened.size(), 1);
        QJsonObject book;
        // The reader fills book with a "cells" object keyed by cell reference, each holding its
        // "value".
        QVERIFY(TestSupport::readXlsx(python(), opened[0], book));
        const QJsonObject cells = book["cells"].toObject();
        const auto cell = [&](const QString& ref) {
            return cells[ref].toObject()["value"].toVariant().toString();
        };
        QCOMPARE(cell("A1"), QString("测孔 K1 监测汇总（参考测量 2020-03-10 09:00）"));
        QCOMPARE(cell("B2"), QString("测量时间"));
        QCOMPARE(cell("B4"), QString("2020-03-10 21:00"));
        QCOMPARE(cell("I4"), QString("3.16"));
        QCOMPARE(cell("A7"), QString("位移—时间序列"));
        QCOMPARE(cell("D8"), QString("X(mm)@0.5m"));
        // The second block lists the series per survey and depth; F11 holds the third survey's
        // resultant 5.66.
        QCOMPARE(cell("F11"), QString("5.66"));
    }
};

QTEST_MAIN(MonitoringWindowTest)
#include "monitoring_window_test.moc"
