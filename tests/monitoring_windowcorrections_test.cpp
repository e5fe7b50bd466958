// The monitoring window's checksums and corrections driven through its widgets on a real
// database, with scripted dialogs: the checksum marks and table, the limit, estimating a bias
// shift and keeping it as a correction (md unchanged), "应用修正" on and off against
// hand-worked values, switching a correction off in the list, a failing store, and the report
// and workbook read back.
#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "monitoring/CorrectionsWindow.h"
#include "monitoring/MonitoringWindow.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "support/MdFixture.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"
#include "ui/ErrorReport.h"
#include "ui/SheetExport.h"
#include "ui/StringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace Monitoring;

namespace {
// Column 2 of the summary holds the remark: checksum verdicts and the mark for corrected surveys.
constexpr int kRemarkColumn = 2;

// Same parsing as in the other window test: the clock time is taken as UTC so the period does not
// depend on the machine's zone.
QDateTime at(const QString& text) {
    const QDateTime dt = QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss");
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}

// Returns an empty string when pdftotext fails or takes longer than 20 seconds.
QString pdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

class MonitoringWindowCorrectionsTest : public QObject, TestSupport::WindowFixture<> {
    Q_OBJECT

    // Ten depths 0.5–5.0 m in a 5 m hole. Against the zero survey, the second carries a bias
    // shift of 0.1 mm at every depth and a real 2 mm at 0.5 m: X reads 3.00 at the top, of
    // which 1.00 is the shift. The third reads its 0° pass 1 mm high (checksum 201 against
    // 200); the fourth was rewritten without half-sums.
    void fourSurveys() {
        // Y is zero in every survey; only the second survey's X changes, by 0.1 mm at each depth
        // and 2.1 mm at the top.
        std::vector<double> depths, zero(10, 0.0), shifted(10, 0.1);
        for (int i = 1; i <= 10; ++i)
            depths.push_back(0.5 * i);
        shifted[0] = 2.1;
        // high is added to each 0° X reading, which is how the third survey's 0° pass is made 1 mm
        // high.
        const auto store = [&](const QString& time0, const std::vector<double>& subx, double high) {
            MdFixture::Pair p = MdFixture::pairOf("K1", "P1", time0, 5, depths, subx, zero);
            for (double& v : p.x0)
                v += high;
            MdFixture::store(*db, p);
        };
        store("2020-03-10 09:00:00", zero, 0);
        store("2020-03-11 09:00:00", shifted, 0);
        store("2020-03-12 09:00:00", zero, 1);
        store("2020-03-13 09:00:00", zero, 0);
        // An amended row of an older file keeps its half-sums as empty texts; a server's
        // number columns hold nothing in their place.
        db->ExecSQL1(db->isServer() ? "update md set sumx=null,sumy=null where time0=?"
                                    : "update md set sumx='',sumy='' where time0=?",
                     {"2020-03-13 09:00:00"});
    }
    std::unique_ptr<MonitoringWindow> open() {
        auto w = std::make_unique<MonitoringWindow>(
            dir->path(), *settings, "K1", at("2020-03-01 00:00:00"), at("2020-03-31 00:00:00"));
        w->show();
        return w;
    }
    // Takes the column first, then the row.
    static QString cell(const MonitoringWindow& w, int column, int row) {
        return child<StringGrid>(w, "summaryGrid")->cell(column, row);
    }
    static void applyCorrections(const MonitoringWindow& w, bool on) {
        child<QCheckBox>(w, "applyCorrectionsBox")->setChecked(on);
    }
    // Every md row, for comparing before and after.
    QStringList mdRows() {
        QStringList rows;
        Statement st(*db);
        st.run("select * from md order by time0,depth");
        while (st.next()) {
            QStringList r;
            for (int c = 0; c < 13; ++c)
                r << st.value(c).toString();
            rows << r.join('|');
        }
        return rows;
    }
    // Estimates the second survey's X shift on its default stable range and keeps it.
    void keepShiftOfSecond(const MonitoringWindow& w, const QString& note) {
        // Index 1 is the second survey and axis index 0 is X, which the corrections row stores as
        // "X".
        child<QComboBox>(w, "biasSurveyBox")->setCurrentIndex(1);
        child<QComboBox>(w, "biasAxisBox")->setCurrentIndex(0);
        click(w, "estimateButton");
        child<QLineEdit>(w, "correctionNoteEdit")->setText(note);
        click(w, "keepCorrectionButton");
    }

private slots:
    // Fixes the clock so that report dates are always the same.
    void initTestCase() { QVERIFY(startSession(QDateTime(QDate(2021, 6, 15), QTime(10, 30)))); }
    void cleanupTestCase() { endSession(); }
    // Every test gets a fresh folder with the four surveys, with the fourth survey's half-sums
    // already cleared.
    void init() {
        QVERIFY(openProgramFolder());
        fourSurveys();
    }
    void cleanup() { closeProgramFolder(); }

    void checksumsMarkTheSummary() {
        auto w = open();
        QCOMPARE(cell(*w, kRemarkColumn, 1), QString());
        QCOMPARE(cell(*w, kRemarkColumn, 2), QString());
        QCOMPARE(cell(*w, kRemarkColumn, 3), QString("校验和异常"));
        QCOMPARE(cell(*w, kRemarkColumn, 4), QString("无校验和"));
        auto* table = child<StringGrid>(*w, "checksumGrid");
        // The table has a reference row above one row per survey, so row 4 is the third survey and
        // row 5 the fourth.
        QCOMPARE(table->grid().rowTexts(1),
                 QStringList({"参考", "2020-03-10 09:00", "", "200.00", "0.00", "200.00", "0.00"}));
        QCOMPARE(table->grid().rowTexts(4).mid(2),
                 QStringList({"校验和异常", "201.00", "0.00", "200.00", "0.00"}));
        // Never a checksum of zero for the rewritten survey.
        QCOMPARE(table->grid().rowTexts(5).mid(2), QStringList({"无校验和", "", "", "", ""}));
        // Index 2 is the third survey: 201 − 200 = 1. value_or(0) makes a missing difference fail
        // the comparison.
        QCOMPARE(w->checksums().verdicts[2].xDifference.value_or(0), 1.0);
        QVERIFY(!w->checksumPicture().isNull());
        QVERIFY(dialogs->calls.isEmpty());
    }

    void checksumLimitIsCheckedAndKept() {
        auto w = open();
        auto* edit = child<QLineEdit>(*w, "checksumLimitEdit");
        // With nothing stored, the limit shown is 3.
        QCOMPARE(edit->text(), QString("3"));
        // A non-number, zero and a negative are each refused with the same message; the dialogs
        // are cleared so each one is checked on its own.
        for (const char* bad : {"abc", "0", "-1"}) {
            edit->setText(bad);
            click(*w, "saveChecksumLimitButton");
            QCOMPARE(dialogs->texts(), QStringList{"校验和异常限必须是大于0的数字，或者不填！"});
            dialogs->clear();
        }
        // Nothing refused was written to the settings.
        QCOMPARE(settings->readString("校验和", "异常限倍数"), QString());
        edit->setText("2.5");
        click(*w, "saveChecksumLimitButton");
        QVERIFY(dialogs->calls.isEmpty());
        QCOMPARE(settings->readString("校验和", "异常限倍数"), QString("2.5"));
        // Reopening shows the stored limit, so it is read back from the settings.
        w.reset();
        w = open();
        QCOMPARE(child<QLineEdit>(*w, "checksumLimitEdit")->text(), QString("2.5"));
    }

    void keepingACorrectionThroughTheWindow() {
        auto w = open();
        const QStringList before = mdRows();
        // Measured X at the top of the second survey: 2.1 + 9 × 0.1 = 3.00.
        QCOMPARE(cell(*w, 4, 2), QString("3.00"));

        child<QComboBox>(*w, "biasSurveyBox")->setCurrentIndex(1);
        // Choosing the survey fills in the stable range 4.00 to 5.00 m and estimates at once.
        QCOMPARE(child<QLineEdit>(*w, "stableTopEdit")->text(), QString("4.00"));
        QCOMPARE(child<QLineEdit>(*w, "stableBottomEdit")->text(), QString("5.00"));
        QVERIFY(w->estimate());
        // The depths 4.0, 4.5 and 5.0 m lie in the range, both ends included, each reading 0.1, so
        // the constant is 0.1 from 3 readings.
        QVERIFY(std::abs(w->estimate()->constant - 0.1) < 1e-6);
        QCOMPARE(w->estimate()->readings, 3);
        QVERIFY2(child<QLabel>(*w, "estimateLabel")->text().contains("X 方向每测段减去 0.1000 mm"),
                 qPrintable(child<QLabel>(*w, "estimateLabel")->text()));
        keepShiftOfSecond(*w, "底部稳定");
        QVERIFY2(dialogs->calls.isEmpty(), qPrintable(dialogs->texts().join('\n')));

        // The kept correction records the hole, survey, axis, kind, constant, note and whether it
        // is in force; md itself is left untouched.
        db->OpenSQL1("select holename,number0,time0,axis,kind,constant_mm,made_by,note,in_force "
                     "from corrections");
        QCOMPARE(db->field(0).toString(), QString("K1"));
        QCOMPARE(db->field(2).toString(), QString("2020-03-11 09:00:00"));
        QCOMPARE(db->field(3).toString(), QString("X"));
        QCOMPARE(db->field(4).toString(), QString("偏差漂移"));
        QVERIFY(std::abs(db->field(5).toDouble() - 0.1) < 1e-6);
        QCOMPARE(db->field(7).toString(), QString("底部稳定"));
        QCOMPARE(db->field(8).toInt(), 1);
        QCOMPARE(mdRows(), before);
        // Kept, but not shown until asked for.
        QCOMPARE(cell(*w, 4, 2), QString("3.00"));

        // The same survey again: the new correction takes the old one's place.
        keepShiftOfSecond(*w, "复核");
        // Keeping a second correction for the same survey and axis leaves the old row but takes it
        // out of force.
        db->OpenSQL1("select count(*),sum(in_force) from corrections");
        QCOMPARE(db->field(0).toInt(), 2);
        QCOMPARE(db->field(1).toInt(), 1);
        QCOMPARE(mdRows(), before);
    }

    // Hand-worked: the second survey's X at 0.5 m is 3.00 measured and 3.00 - 10 × 0.1 = 2.00
    // corrected; its change since the first is the same, over one day; the others are
    // untouched.
    void summaryWithAndWithoutCorrections() {
        auto w = open();
        // An empty note is accepted.
        keepShiftOfSecond(*w, QString());
        const QImage measuredProfile = w->profilePicture();
        const QImage measuredTime = w->timeChartPicture();
        applyCorrections(*w, true);
        // Columns 4 to 12 of the second survey: X 2.00, Y 0.00, resultant 2.00 at angle 0.0 since
        // Y is zero, then change 2.00 and rate 2.00 over the one day.
        QCOMPARE(child<StringGrid>(*w, "summaryGrid")->grid().rowTexts(2).mid(4, 9),
                 QStringList({"2.00", "0.5", "0.00", "0.5", "2.00", "0.5", "0.0", "2.00", "2.00"}));
        QCOMPARE(cell(*w, kRemarkColumn, 2), QString("已修正"));
        QCOMPARE(cell(*w, kRemarkColumn, 3), QString("校验和异常"));
        QCOMPARE(cell(*w, 4, 3), QString("5.00")); // uncorrected lean of the high 0° pass
        // Below the top every depth loses its 0.1 exactly, leaving only the real 2 mm at 0.5 m.
        QCOMPARE(w->series().surveys[1].x, (std::vector<double>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(w->series().surveys[1].dx[0], 2.0);
        QCOMPARE(w->series().surveys[1].dx[5], 0.0);
        QVERIFY(child<QLabel>(*w, "statusLine")->text().contains("已应用修正：1 次测量已修正。"));
        QVERIFY(w->profilePicture() != measuredProfile);
        QVERIFY(w->timeChartPicture() != measuredTime);

        // Switching off puts back the measured values, the empty remark and the very same profile
        // picture.
        applyCorrections(*w, false);
        QCOMPARE(child<StringGrid>(*w, "summaryGrid")->grid().rowTexts(2).mid(4, 3),
                 QStringList({"3.00", "0.5", "0.00"}));
        QCOMPARE(cell(*w, kRemarkColumn, 2), QString());
        QVERIFY(!child<QLabel>(*w, "statusLine")->text().contains("已应用修正"));
        QCOMPARE(w->profilePicture(), measuredProfile);
    }

    void switchingOffInTheListRedraws() {
        auto w = open();
        keepShiftOfSecond(*w, QString());
        applyCorrections(*w, true);
        QCOMPARE(cell(*w, 4, 2), QString("2.00"));
        const QStringList before = mdRows();
        bool listed = false;
        // The timer runs once the event loop turns, which the test relies on happening while the
        // corrections list opened by the click below is up; listed proves that it ran.
        QTimer::singleShot(0, this, [&] {
            auto* list = w->findChild<CorrectionsWindow*>();
            QVERIFY(list);
            listed = true;
            auto* grid = list->findChild<StringGrid*>("CorrectionGrid");
            // Selects the first correction, switches it off and closes the list, after which the
            // window redraws.
            grid->setCurrentIndex(grid->model()->index(0, 1));
            click(*list, "SwitchOffButton");
            list->accept();
        });
        click(*w, "correctionsButton");
        QVERIFY(listed);
        // With its only correction out of force, the second survey shows measured values again,
        // though corrections stay applied.
        QCOMPARE(cell(*w, 4, 2), QString("3.00"));
        QCOMPARE(cell(*w, kRemarkColumn, 2), QString());
        QCOMPARE(mdRows(), before);
        db->OpenSQL1("select count(*),sum(in_force) from corrections");
        // Switching off keeps the row and clears in_force.
        QCOMPARE(db->field(0).toInt(), 1);
        QCOMPARE(db->field(1).toInt(), 0);
    }

    void estimateInputsAreChecked() {
        auto w = open();
        child<QComboBox>(*w, "biasSurveyBox")->setCurrentIndex(1);
        // A depth that is not a number gives the first message.
        child<QLineEdit>(*w, "stableTopEdit")->setText("顶");
        click(*w, "estimateButton");
        // Only 0.5 m lies in 0.1 to 0.6 m, fewer than two readings, which gives the second
        // message.
        child<QLineEdit>(*w, "stableTopEdit")->setText("0.1");
        child<QLineEdit>(*w, "stableBottomEdit")->setText("0.6");
        click(*w, "estimateButton");
        // After the failed estimates there is nothing to keep, hence the third message.
        click(*w, "keepCorrectionButton");
        QCOMPARE(dialogs->texts(),
                 QStringList({"稳定段深度必须是不小于0的数字！",
                              "稳定段内的测点少于两个，无法估算修正值！", "请先估算修正值！"}));
        db->OpenSQL1("select count(*) from corrections");
        // None of the refused steps stored a correction.
        QCOMPARE(db->field(0).toInt(), 0);
    }

    // A store that refuses the write is reported like any database failure, and the window
    // stays as it was.
    void refusedWriteIsReported() {
        auto w = open();
        applyCorrections(*w, true);
        // Makes any insert into corrections fail with a read-only error, so the keep step fails as
        // the database would.
        TestSupport::failWhen(*db, "refuse", "insert", "corrections", "new.id is not null",
                              "attempt to write a readonly database");
        keepShiftOfSecond(*w, QString());
        // The failure is reported once, in the database failure form, and carries the store's
        // message.
        QCOMPARE(dialogs->calls.size(), 1);
        QVERIFY2(dialogs->texts()[0].startsWith(ErrorReport::kDatabaseFailureLine),
                 qPrintable(dialogs->texts()[0]));
        QVERIFY(dialogs->texts()[0].contains("readonly"));
        // Although corrections are applied, nothing was kept, so the summary stays measured.
        QCOMPARE(cell(*w, 4, 2), QString("3.00"));
        QCOMPARE(cell(*w, kRemarkColumn, 2), QString());
    }

    void reportListsTheCorrections() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        auto w = open();
        keepShiftOfSecond(*w, "底部稳定");
        applyCorrections(*w, true);
        dialogs->saveAs(dir->file("corrected.pdf"));
        click(*w, "reportButton");
        const QString corrected = pdfText(dir->file("corrected.pdf"));
        QVERIFY2(corrected.contains("六、修正"), qPrintable(corrected));
        // The listed correction gives the survey time, hole position, axis, kind, constant per
        // segment and the stable range.
        QVERIFY2(
            corrected.contains("2020-03-11 09:00 P1 X 偏差漂移 0.1000 mm/测段（稳定段 4.0～5.0 m"),
            qPrintable(corrected));
        QVERIFY(corrected.contains("已修正"));
        QVERIFY(corrected.contains("校验和异常"));

        applyCorrections(*w, false);
        dialogs->saveAs(dir->file("measured.pdf"));
        click(*w, "reportButton");
        const QString measured = pdfText(dir->file("measured.pdf"));
        // Without corrections the report says its values are measured and lists no correction.
        QVERIFY2(measured.contains("未应用修正，各值为实测值。"), qPrintable(measured));
        QVERIFY(!measured.contains("偏差漂移"));
    }

    void workbookCarriesTheCorrection() {
        if (python().isEmpty())
            QSKIP("python3 with openpyxl is not installed");
        auto w = open();
        keepShiftOfSecond(*w, "底部稳定");
        for (bool on : {true, false}) {
            applyCorrections(*w, on);
            // opened is cleared each round so that opened[0] is always this export's file.
            opened.clear();
            click(*w, "exportButton");
            QCOMPARE(opened.size(), 1);
            QJsonObject book;
            QVERIFY(TestSupport::readXlsx(python(), opened[0], book));
            const QJsonObject cells = book["cells"].toObject();
            const auto cell = [&](const QString& ref) {
                return cells[ref].toObject()["value"].toVariant().toString();
            };
            QCOMPARE(cell("A1").endsWith("，已应用修正）"), on);
            QCOMPARE(cell("R2"), QString("修正内容"));
            // Row 4, column E is the second survey's X: 2.0 corrected, 3.0 measured.
            QCOMPARE(cell("E4").toDouble(), on ? 2.0 : 3.0);
            QCOMPARE(cell("C4"), on ? QString("已修正") : QString());
            // The correction's text sits in column R only while corrections are applied.
            QCOMPARE(cell("R4").startsWith("X 偏差漂移 0.1000 mm/测段"), on);
        }
    }
};

QTEST_MAIN(MonitoringWindowCorrectionsTest)
#include "monitoring_windowcorrections_test.moc"
