// Corrections in the result query window: the relative view, its chart and its export with and
// without the corrections in force, against hand-worked values; reversal of a corrected
// survey; md never touched; "应用修正" remembered and shared with the monitoring window.
#include "common/SettingsFile.h"
#include "corrections/ApplySetting.h"
#include "monitoring/MonitoringWindow.h"
#include "query/RelativeCorrections.h"
#include "query/ResultQuery.h"
#include "query/ResultQueryWindow.h"
#include "store/CorrectionStore.h"
#include "store/Database.h"
#include "support/MdFixture.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"
#include "ui/StringGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {
const QString kZero = QStringLiteral("2020-03-10 09:00:00");
const QString kShifted = QStringLiteral("2020-03-11 09:00:00");

// Grid columns of the relative view.
constexpr int kSubx = 8, kSuby = 9, kAddx = 10, kAddy = 11, kMark = 12;

Correction shiftOf(CorrectionAxis axis, double constant) {
    Correction c;
    c.holename = "K1";
    c.number0 = "P1";
    c.time0 = kShifted;
    c.axis = axis;
    c.constant = constant;
    c.stableRange = {1.5, 2.0};
    c.madeBy = "wang";
    c.note = "底部稳定";
    return c;
}

// The relative rows of the shifted survey as the view reads them (depths 0.5, 1.0, 1.5:
// relative half-differences X 0.3, 0.1, 0.1 and Y 0.2, 0.2, 0.2 summed from the bottom up),
// with its curve.
ResultQuery::TempView shiftedView() {
    ResultQuery::TempView v;
    const QStringList depth = {"0.5", "1", "1.5"}, subx = {"0.3", "0.1", "0.1"},
                      addx = {"0.5", "0.2", "0.1"}, addy = {"0.6", "0.4", "0.2"};
    for (int i = 0; i < 3; ++i)
        v.rows.push_back({{"K1", "P1", kShifted, "P1", "2020-03-11 09:10:00", "2", depth[i],
                           subx[i], "0.2", addx[i], addy[i]},
                          {},
                          {}});
    ProfileSurvey s;
    s.number0 = "P1";
    s.time0 = kShifted;
    s.holedepth = 2.0f;
    s.xs = {0.5f, 0.2f, 0.1f};
    s.ys = {0.6f, 0.4f, 0.2f};
    s.depths = {0.5f, 1.0f, 1.5f};
    v.chart.add(s);
    return v;
}
} // namespace

Q_DECLARE_METATYPE(Correction)

class QueryCorrectionsTest : public QObject, TestSupport::WindowFixture<> {
    Q_OBJECT

    // K1, a 2 m hole read at 0.5, 1.0 and 1.5 m: the zero survey with X half-differences of 1
    // everywhere, and a survey whose X reads 0.3, 0.1, 0.1 above it. Relative X累积 from the
    // bottom up: 0.1, 0.2, 0.5. A bias shift of 0.1 per reading leaves 0, 0, 0.2.
    void twoSurveys() {
        const std::vector<double> depths = {0.5, 1.0, 1.5}, zero(3, 0.0);
        MdFixture::store(*db, MdFixture::pairOf("K1", "P1", kZero, 2, depths, {1, 1, 1}, zero));
        MdFixture::store(*db,
                         MdFixture::pairOf("K1", "P1", kShifted, 2, depths, {1.3, 1.1, 1.1}, zero));
        settings->writeString(ResultQuery::kZeroSection, "K1", "2020-03-10 9:00:00");
    }
    std::unique_ptr<ResultQueryWindow> open() {
        auto w = std::make_unique<ResultQueryWindow>(dir->path(), *settings);
        w->show();
        child<QComboBox>(*w, "ComboBox1")->setEditText("K1");
        return w;
    }
    static StringGrid* grid(const ResultQueryWindow& w) {
        return child<StringGrid>(w, "StringGrid2");
    }
    static QCheckBox* applyBox(const QWidget& w) {
        return child<QCheckBox>(w, "applyCorrectionsBox");
    }
    // Relative X half-difference, X累积, Y累积 and the mark of each row of the shifted survey
    // (grid rows 4-6, depths 0.5, 1.0, 1.5).
    static QStringList shiftedRows(const ResultQueryWindow& w) {
        QStringList out;
        for (int r = 4; r <= 6; ++r)
            out << QStringList{grid(w)->cell(kSubx, r), grid(w)->cell(kAddx, r),
                               grid(w)->cell(kAddy, r), grid(w)->cell(kMark, r).left(3)}
                       .join(' ')
                       .trimmed();
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(startSession(QDateTime(QDate(2021, 6, 15), QTime(10, 30)))); }
    void cleanupTestCase() { endSession(); }
    void init() { QVERIFY(openProgramFolder()); }
    void cleanup() { closeProgramFolder(); }

    // The transform alone, on rows as the view reads them.
    void transformOfTheRows_data() {
        QTest::addColumn<QList<Correction>>("corrections");
        QTest::addColumn<bool>("reversedX");
        QTest::addColumn<QStringList>("subx");
        QTest::addColumn<QStringList>("addx");
        QTest::addColumn<QStringList>("addy");
        QTest::addColumn<QString>("suby");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<float>("scaleX");
        const QStringList subx = {"0.3", "0.1", "0.1"}, addx = {"0.5", "0.2", "0.1"},
                          addy = {"0.6", "0.4", "0.2"};
        const Correction x = shiftOf(CorrectionAxis::X, 0.1);
        Correction off = x;
        off.inForce = false;
        Correction other = x;
        other.time0 = kZero;
        Correction unknown = x;
        unknown.axisKnown = false;
        QTest::newRow("none") << QList<Correction>{} << false << subx << addx << addy << "0.2"
                              << false << 0.6f;
        QTest::newRow("switched off, other survey, unknown axis")
            << QList<Correction>{off, other, unknown} << false << subx << addx << addy << "0.2"
            << false << 0.6f;
        // 0.1 off each half-difference; 0.3, 0.2, 0.1 off the sums from the top down.
        QTest::newRow("X shift") << QList<Correction>{x} << false << QStringList{"0.2", "0", "0"}
                                 << QStringList{"0.2", "0", "0"} << addy << "0.2" << true << 0.6f;
        // Shown negated (-0.5, -0.2, -0.1): the shift comes off before the negation.
        QTest::newRow("X shift, X reversed")
            << QList<Correction>{x} << true << QStringList{"0.2", "0", "0"}
            << QStringList{"-0.2", "0", "0"} << addy << "0.2" << true << 0.6f;
        // Y 0.6, 0.4, 0.2 less 0.6, 0.4, 0.2: the X scale follows the corrected curves.
        QTest::newRow("X and Y shifts")
            << QList<Correction>{x, shiftOf(CorrectionAxis::Y, 0.2)} << false
            << QStringList{"0.2", "0", "0"} << QStringList{"0.2", "0", "0"}
            << QStringList{"0", "0", "0"} << "0" << true << 0.2f;
    }
    void transformOfTheRows() {
        QFETCH(QList<Correction>, corrections);
        QFETCH(bool, reversedX);
        QFETCH(QStringList, subx);
        QFETCH(QStringList, addx);
        QFETCH(QStringList, addy);
        QFETCH(QString, suby);
        QFETCH(bool, marked);
        QFETCH(float, scaleX);
        ResultQuery::TempView v = shiftedView();
        if (reversedX) {
            for (ResultQuery::TempRow& r : v.rows)
                r.cells[9] = r.cells[9] == "0" ? "0" : "-" + r.cells[9];
            for (float& x : v.chart.surveys[0].xs)
                x = -x;
        }
        RelativeCorrections::apply(
            v, {corrections.begin(), corrections.end()},
            [&](const QString& number0, const QString& time0, CorrectionAxis axis) {
                return reversedX && number0 == "P1" && time0 == kShifted &&
                       axis == CorrectionAxis::X;
            });
        for (int i = 0; i < 3; ++i) {
            const QStringList& cells = v.rows[size_t(i)].cells;
            QCOMPARE(cells.size(), 12);
            QCOMPARE(cells[7], subx[i]);
            QCOMPARE(cells[9], addx[i]);
            QCOMPARE(cells[10], addy[i]);
            QCOMPARE(
                cells[11].startsWith("已修正：X 偏差漂移 0.1000 mm/测段（稳定段 1.5～2.0 m，wang"),
                marked);
            QCOMPARE(cells[8], suby);
        }
        const ProfileSurvey& s = v.chart.surveys[0];
        QCOMPARE(s.corrected, marked);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(qAbs(s.xs[size_t(i)] - addx[i].toFloat()) < 1e-6f);
            QVERIFY(qAbs(s.ys[size_t(i)] - addy[i].toFloat()) < 1e-6f);
        }
        QCOMPARE(v.chart.scaleX, scaleX);
        QCOMPARE(v.chart.scaleDepth, 2.0f);
    }

    // The relative view and its chart in the window, with and without the correction, and a
    // reversal of the corrected survey; md stays as it was through all of it.
    void relativeViewWithAndWithoutCorrections() {
        twoSurveys();
        CorrectionStore store(*db);
        store.keep(shiftOf(CorrectionAxis::X, 0.1));
        store.switchOff(store.keep(shiftOf(CorrectionAxis::Y, 5)), "wang");
        const QStringList before = MdFixture::rows(*db);

        auto w = open();
        QVERIFY(!applyBox(*w)->isChecked());
        click(*w, "BitBtn2");
        QCOMPARE(grid(*w)->colCount(), 12);
        QCOMPARE(shiftedRows(*w), (QStringList{"0.3 0.5 0", "0.1 0.2 0", "0.1 0.1 0"}));
        QCOMPARE(w->chartData().surveys.at(1).corrected, false);
        QCOMPARE(w->chartData().scaleX, 0.5f);

        // Ticking redraws the view shown, and the zero survey stays at zero.
        applyBox(*w)->setChecked(true);
        QCOMPARE(grid(*w)->colCount(), 13);
        QCOMPARE(grid(*w)->cell(kMark, 0), QString("修正"));
        QCOMPARE(shiftedRows(*w),
                 (QStringList{"0.2 0.2 0 已修正", "0 0 0 已修正", "0 0 0 已修正"}));
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(grid(*w)->grid().rowTexts(r).mid(kSubx),
                     (QStringList{"0", "0", "0", "0", ""}));
        const ProfileSurvey& s = w->chartData().surveys.at(1);
        QVERIFY(s.corrected);
        QVERIFY(!w->chartData().surveys.at(0).corrected);
        QVERIFY(qAbs(s.xs[0] - 0.2f) < 1e-6f && qAbs(s.xs[2]) < 1e-6f);
        QCOMPARE(w->chartData().scaleX, 0.2f);

        // Reversing X of the corrected survey shows the corrected values negated, and again
        // after a second click.
        click(*w, "Button2"); // a new query with the box ticked, on the chart page
        child<QCheckBox>(*w, "reverseX1")->click();
        QCOMPARE(shiftedRows(*w),
                 (QStringList{"0.2 -0.2 0 已修正", "0 0 0 已修正", "0 0 0 已修正"}));
        QVERIFY(child<QCheckBox>(*w, "reverseX1")->isChecked());
        QVERIFY(qAbs(w->chartData().surveys.at(1).xs[0] + 0.2f) < 1e-6f);
        // Unticking keeps the reversal: the measured values, negated.
        applyBox(*w)->setChecked(false);
        QCOMPARE(grid(*w)->colCount(), 12);
        QCOMPARE(shiftedRows(*w), (QStringList{"0.3 -0.5 0", "0.1 -0.2 0", "0.1 -0.1 0"}));
        QVERIFY(child<QCheckBox>(*w, "reverseX1")->isChecked());
        applyBox(*w)->setChecked(true);
        child<QCheckBox>(*w, "reverseX1")->click();
        QCOMPARE(shiftedRows(*w),
                 (QStringList{"0.2 0.2 0 已修正", "0 0 0 已修正", "0 0 0 已修正"}));

        // The results view shows md as stored, whatever the box says.
        click(*w, "BitBtn1");
        QCOMPARE(grid(*w)->colCount(), 12);
        QCOMPARE(grid(*w)->cell(kSubx, 4), QString("1.3"));
        QVERIFY(!w->chartData().surveys.at(1).corrected);
        QCOMPARE(MdFixture::rows(*db), before);
    }

    // The choice is kept in the settings file and read by both windows when they open.
    void choiceIsRememberedAndShared() {
        twoSurveys();
        {
            auto w = open();
            QVERIFY(!applyBox(*w)->isChecked());
            applyBox(*w)->setChecked(true);
        }
        QCOMPARE(settings->readString(Corrections::kSettingsSection, Corrections::kApplyKey),
                 QString("1"));
        QVERIFY(applyBox(*open())->isChecked());
        {
            MonitoringWindow m(dir->path(), *settings);
            QVERIFY(applyBox(m)->isChecked());
            applyBox(m)->setChecked(false);
        }
        QCOMPARE(settings->readString(Corrections::kSettingsSection, Corrections::kApplyKey),
                 QString("0"));
        QVERIFY(!applyBox(*open())->isChecked());
    }

    // The export carries the corrected values with the corrections beside them, and the
    // measured values without the column when the box is not ticked.
    void exportCarriesTheCorrection() {
        if (python().isEmpty())
            QSKIP("python3 with openpyxl is not installed");
        twoSurveys();
        CorrectionStore(*db).keep(shiftOf(CorrectionAxis::X, 0.1));
        auto w = open();
        click(*w, "BitBtn2");
        for (bool on : {true, false}) {
            applyBox(*w)->setChecked(on);
            opened.clear();
            child<QAction>(*w, "tb_xexcel")->trigger();
            QCOMPARE(opened.size(), 1);
            QJsonObject book;
            QVERIFY(TestSupport::readXlsx(python(), opened[0], book));
            const QJsonObject cells = book["cells"].toObject();
            const auto cell = [&](const QString& ref) { return cells[ref].toObject(); };
            // Grid row 4 (the shifted survey at 0.5 m) is sheet row 6.
            QCOMPARE(cell("K6")["value"].toDouble(), on ? 0.2 : 0.5);
            QCOMPARE(cell("K6")["type"].toString(), QString("n"));
            QCOMPARE(cell("I6")["value"].toDouble(), on ? 0.2 : 0.3);
            QCOMPARE(cells.contains("M2"), on);
            if (on) {
                QCOMPARE(cell("M2")["value"].toString(), QString("修正"));
                QVERIFY(cell("M6")["value"].toString().startsWith(
                    "已修正：X 偏差漂移 0.1000 mm/测段（稳定段 1.5～2.0 m，wang，底部稳定）"));
                QCOMPARE(cell("M6")["type"].toString(), QString("s"));
                QVERIFY(cell("M3")["value"].toString().isEmpty());
            }
        }
    }

private:
};

QTEST_MAIN(QueryCorrectionsTest)
#include "query_corrections_test.moc"
