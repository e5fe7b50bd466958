// The value–time chart: geometry, colours, labels and grid checked at chosen pixels of the
// drawn image, the degenerate charts, the read-out, and the chart as the window collects,
// shows and saves it.
#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "sensorquery/CurveChart.h"
#include "sensorquery/SensorQueryWindow.h"
#include "store/Database.h"
#include "support/WindowFixture.h"
#include "ui/ChartPictureView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStackedWidget>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
// Height 390 split into five value steps gives 78 px each. Width 715 split into eight time steps
// gives 89.375 px each, so tick positions go through CurveChart::roundEven.
const QSize kSize(800, 500); // plot area x 50..765, y 40..430

// Turns a "yyyy-MM-dd HH:mm:ss" text into the chart's seconds. The result is dereferenced
// directly, so callers pass only well-formed times.
qint64 sec(const QString& text) {
    return *ChartTime::fromText(text);
}

// Times and values are pushed in step, so index i of each belongs to reading i. The legend is the
// number itself, and an empty list gives a series with no points, as in the empty-sensor cases.
ChartSeries series(const QString& number, const QList<QPair<QString, float>>& readings) {
    ChartSeries s;
    s.number = number;
    s.legend = number;
    for (const auto& [time, value] : readings) {
        s.times.push_back(sec(time));
        s.values.push_back(value);
    }
    return s;
}

// begin() sets the chosen period before any series is added. By default it has no width, so when
// readings exist the axis follows them (spanningChart runs 03-01 to 03-09). Title and unit are
// fixed so the title and unit checks always see the same text.
ChartData chartOf(const QList<ChartSeries>& list, const QString& start = "2011-03-01 00:00:00",
                  const QString& end = "2011-03-01 00:00:00") {
    ChartData d;
    d.begin(sec(start), sec(end));
    for (const ChartSeries& s : list)
        d.add(s);
    d.title = "3001传感器数据2曲线图";
    d.unit = "mm";
    return d;
}

// Pixels of exactly this colour in a rectangle.
int countColour(const QImage& img, const QRect& r, const QColor& c) {
    // QRect::bottom() and right() are inclusive, so the loops cover exactly width × height pixels.
    // Equality is exact, so smoothed edge pixels of another shade are not counted.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}
// Pixels that are not white (text is drawn with smoothed edges).
int countInk(const QImage& img, const QRect& r) {
    // Any shade other than pure white counts, so smoothed text edges count as ink.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += img.pixelColor(x, y) != kWhite;
    return n;
}

// Two readings spanning the whole plot area, values 0 and 5.
ChartData spanningChart() {
    // Eight days over eight time steps makes each step one day. The value range 0..5 makes each
    // value step 1.0, which gives the labels "0.00" to "5.00".
    return chartOf(
        {series("3001", {{"2011-03-01 00:00:00", 0.0f}, {"2011-03-09 00:00:00", 5.0f}})});
}

// The window's controls, found by object name.
template <class T> T* part(const QObject& w, const char* name) {
    // findChild searches the whole child tree by object name. qFatal stops the whole run rather
    // than one case, so a renamed control shows at once.
    T* p = w.findChild<T*>(QLatin1String(name));
    if (!p)
        qFatal("no control %s", name);
    return p;
}
ChartPictureView* chartView(const QObject& w) {
    // "Image1" is the view that holds the drawn picture. Its picture() is what the window tests
    // compare.
    return part<ChartPictureView>(w, "Image1");
}
// A tool bar action, as the user can reach it.
void trigger(const QObject& w, const char* action) {
    // A disabled QAction ignores trigger(). Checking isEnabled first makes a disabled button fail
    // with the action's name instead of silently doing nothing.
    QAction* a = part<QAction>(w, action);
    QVERIFY2(a->isEnabled(), action);
    a->trigger();
}
} // namespace

// The fixture supplies db, settings, dir, dialogs, click and the session calls used below. The
// dialogs object records each message box and file dialog and can be given a file name to answer
// with.
class SensorQueryChartTest : public QObject, TestSupport::WindowFixture<> {
    Q_OBJECT

    void add(const QString& no, const QString& time, const QString& data1, const QString& data2,
             const QString& temper = "20.0") {
        // Values go in as text, so tests can store unparsable, padded or out-of-range numbers.
        // Sensor type, name and the units of data1 and data2 are the same for every row.
        db->ExecSQL1("insert into mc(sensorno,meatime,sensortype,sensorname,data1,unit1,data2,"
                     "unit2,temper) values(?,?,?,?,?,?,?,?,?)",
                     {no, time, "JMZX-215", "应变计", data1, "mm", data2, "kN", temper});
    }
    std::unique_ptr<SensorQueryWindow> open() {
        // The window works on the fixture's database, settings and folder path. show() gives the
        // view a real size, which the drawn picture must match.
        auto w = std::make_unique<SensorQueryWindow>(*db, *settings, dir->path());
        w->show();
        return w;
    }
    static void tickAll(SensorQueryWindow& w, int n) {
        // Ticks the first n rows of the sensor list.
        for (int i = 0; i < n; ++i)
            w.setTicked(i, true);
    }
    static QImage picture(const SensorQueryWindow& w) { return chartView(w)->picture(); }
    // The mouse over the chart, as the platform reports it.
    static void moveMouse(const SensorQueryWindow& w, QPoint pos) {
        ChartPictureView* view = chartView(w);
        // sendEvent delivers the event synchronously, so the read-out labels are already updated
        // when this returns.
        QMouseEvent event(QEvent::MouseMove, pos, view->mapToGlobal(pos), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }

private slots:
    // The session starts once with a fixed clock moment, so anything that reads the current time
    // is repeatable.
    void initTestCase() { QVERIFY(startSession(QDateTime(QDate(2021, 6, 15), QTime(10, 30)))); }
    void cleanupTestCase() { endSession(); }
    void init() {
        QVERIFY(openProgramFolder());
        // runState is shared by all windows (grid on or off, chart stale). It is reset before each
        // test so a grid toggled in one test does not leak into the next.
        SensorQueryWindow::runState() = {};
    }
    void cleanup() { closeProgramFolder(); }

    // ------------------------------------------------------------ the drawing

    void axesTicksAndCaptions() {
        // The returned image has exactly the requested size; grid lines are off here.
        const QImage img = CurveChart::draw(spanningChart(), kSize, false);
        QCOMPARE(img.size(), kSize);
        // Value axis up to the overhang, with its arrowhead.
        QCOMPARE(img.pixelColor(50, 200), kBlack);
        // The value axis runs 8 px above the plot top (40 − 8 = 32), so y 31 is white. The
        // arrowhead wings sit 3 px either side at y 35.
        QCOMPARE(img.pixelColor(50, 32), kBlack);
        QCOMPARE(img.pixelColor(50, 31), kWhite);
        QCOMPARE(img.pixelColor(47, 35), kBlack);
        QCOMPARE(img.pixelColor(53, 35), kBlack);
        // Time axis to right + m, with its arrowhead.
        QCOMPARE(img.pixelColor(400, 430), kBlack);
        // The time axis ends at 765 + 8 = 773, with its arrowhead wings 3 px above and below at x
        // 770.
        QCOMPARE(img.pixelColor(773, 430), kBlack);
        QCOMPARE(img.pixelColor(774, 430), kWhite);
        QCOMPARE(img.pixelColor(770, 427), kBlack);
        QCOMPARE(img.pixelColor(770, 433), kBlack);
        // Value ticks: y(1) = 430 - round(78) = 352, 8 long; minor y = 430 - round(15.6) = 414,
        // 4 long.
        QCOMPARE(img.pixelColor(42, 352), kBlack);
        QCOMPARE(img.pixelColor(46, 414), kBlack);
        QCOMPARE(img.pixelColor(45, 414), kWhite);
        // Time ticks: x(1) = 50 + round(89.375) = 139, 8 long; minor x = round(50 + 17.875)
        // = 68, 4 long.
        QCOMPARE(img.pixelColor(139, 438), kBlack);
        QCOMPARE(img.pixelColor(68, 434), kBlack);
        QCOMPARE(img.pixelColor(68, 436), kWhite);
        // Value labels left of the ticks, time labels under them, captions and title.
        for (int i = 0; i <= 5; ++i) {
            // 78 × i is an exact integer here, so the label rows fall at 430, 352, …, 40.
            const int y = 430 - CurveChart::roundEven(78.0 * i);
            QVERIFY2(countInk(img, QRect(5, y - 5, 36, 11)) > 10, qPrintable(QString::number(i)));
        }
        // Tick 1 is at x 139, and the 50 px box 114..163 straddles it.
        QVERIFY(countInk(img, QRect(114, 440, 50, 11)) > 10); // date of tick 1
        QVERIFY(countInk(img, QRect(114, 453, 50, 11)) > 10); // time of tick 1
        QVERIFY(countInk(img, QRect(20, 22, 30, 11)) > 10);   // unit "mm"
        // Nothing may be drawn left of the title's start in the top 20 rows, which checks that
        // titleX is where the title really begins.
        const int tx = CurveChart::titleX(800, "3001传感器数据2曲线图");
        QVERIFY(countInk(img, QRect(tx, 2, 200, 27)) > 100);
        QCOMPARE(countInk(img, QRect(0, 0, tx - 1, 20)), 0);
    }

    // The last time label ends before the axis word "日期" with white between them, and is
    // drawn whole, not cut by the word's background.
    void lastTimeLabelStaysClearOfTheAxisWord_data() {
        // Both rows end at tick 8, so the last label is the end time itself; one has a short date,
        // one a long date.
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("date");
        QTest::newRow("short date") << "2011-03-03 00:00:00"
                                    << "11-3-3";
        QTest::newRow("long date") << "2011-12-31 23:59:00"
                                   << "11-12-31";
    }
    void lastTimeLabelStaysClearOfTheAxisWord() {
        QFETCH(QString, end);
        QFETCH(QString, date);
        const ChartData d = chartOf({series("3001", {{"2011-03-01 00:00:00", 0.0f}, {end, 5.0f}})});
        // Tick 8 of 8 is the end time. The date text has a two-digit year and unpadded month and
        // day.
        const auto [dateText, timeText] = CurveChart::timeLabel(d.tmin, d.tmax, 8);
        QCOMPARE(dateText, date);
        const QImage img = CurveChart::draw(d, kSize, false);
        QFont font = QGuiApplication::font();
        font.setPixelSize(CurveChart::kSmallFontPx);
        const QFontMetrics fm(font);
        // The same text alone on white.
        auto inkOf = [&](const QString& text) {
            QImage alone(200, 30, QImage::Format_RGB32);
            alone.fill(Qt::white);
            QPainter p(&alone);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(10, fm.ascent(), text);
            p.end();
            return countInk(alone, alone.rect());
        };
        // The word's column starts one pixel past the axis end at 773.
        const int word = 765 + 8 + 1;
        for (const auto& [top, text] : {std::pair{440, dateText}, std::pair{453, timeText}}) {
            // Between the tick of 7 and the word's column: the whole last label, nothing else.
            const QRect label(700, top, word - 700, fm.height());
            QCOMPARE(countInk(img, label), inkOf(text));
            // The two columns just left of the word must be white, which proves a gap between
            // label and word.
            QCOMPARE(countInk(img, QRect(word - 2, top, 2, fm.height())), 0);
        }
        QVERIFY(countInk(img, QRect(word, 440, 26, fm.height())) > 10); // the word itself
    }

    void titlePosition_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("x");
        // gbkLength counts one byte for each ASCII character and two for each Chinese one: 9 + 5×2
        // + 1 + 3×2 = 26. All three rows agree with x = (800 − 13 × bytes) / 2.
        QTest::newRow("two numbers") << "3001,3002传感器数据2曲线图" << 26 << 231;
        // 1 + 8×2 = 17 bytes gives (800 − 221) / 2 = 289.5, and the half is dropped to 289.
        QTest::newRow("half pixel cut") << "7传感器温度曲线图" << 17 << 289; // 289.5
        // 70 × 2 = 140 bytes is wider than 800 px, so the title starts left of the image at a
        // negative x.
        QTest::newRow("wider than the image") << QString(70, QChar(u'桩')) << 140 << -510;
    }
    void titlePosition() {
        QFETCH(QString, title);
        QTEST(CurveChart::gbkLength(title), "bytes");
        QTEST(CurveChart::titleX(800, title), "x");
    }

    // Colours follow the position among the ticked sensors: with the third one empty, green
    // is unused and its legend place blank, and the fourth is purple in the fourth place.
    void coloursAndLegendWithAnEmptySensor() {
        // C has no readings, yet it keeps its third place, so D still takes the fourth colour and
        // the fourth legend slot.
        ChartData d = chartOf({series("A", {{"2011-03-01 00:00:00", 1.0f}}),
                               series("B", {{"2011-03-03 00:00:00", 2.0f}}), series("C", {}),
                               series("D", {{"2011-03-09 00:00:00", 4.0f}})});
        const QImage img = CurveChart::draw(d, kSize, false);
        const auto& c = CurveChart::colours();
        // Legend slots start at x 25 and are 110 px apart, 20 px above the bottom (y 480).
        QCOMPARE(img.pixelColor(25, 480), c[0]);
        QCOMPARE(img.pixelColor(135, 480), c[1]);
        QCOMPARE(img.pixelColor(245, 480), kWhite);
        QCOMPARE(img.pixelColor(250, 480), kWhite);
        QCOMPARE(img.pixelColor(355, 480), c[3]);
        QCOMPARE(c[3], QColor(128, 0, 128));
        // No pixel anywhere has the unused third colour.
        QCOMPARE(countColour(img, img.rect(), QColor(0, 128, 0)), 0);
        QVERIFY(countColour(img, QRect(352, 470, 60, 12), c[3]) > 30); // dot, line and name
        // The fourth sensor's reading: at the end of the time axis, at the top of the values.
        QCOMPARE(
            CurveChart::pointOf(d, CurveChart::geometry(kSize), sec("2011-03-09 00:00:00"), 4.0f),
            QPoint(765, 40));
        // The values run 1..4 and the times 03-01..03-09, so D's reading at 4.0 on 03-09 maps to
        // the top-right corner of the plot.
        QCOMPARE(img.pixelColor(765, 40), c[3]);
        // The curves come after the axes: the first sensor's dot covers the origin.
        QCOMPARE(img.pixelColor(50, 430), c[0]);
    }

    void valueLabels_data() {
        QTest::addColumn<float>("vmin");
        QTest::addColumn<float>("vmax");
        QTest::addColumn<QStringList>("labels");
        // Label i is vmin + i × (vmax − vmin) / 5. The rows show three decimals below a range of
        // 1, two from 1 up to 10, and one from 10.
        QTest::newRow("range 0.5: three decimals")
            << 1.0f << 1.5f << QStringList{"1.000", "1.100", "1.200", "1.300", "1.400", "1.500"};
        QTest::newRow("range 5: two decimals")
            << 0.0f << 5.0f << QStringList{"0.00", "1.00", "2.00", "3.00", "4.00", "5.00"};
        QTest::newRow("range 50: one decimal")
            << -10.0f << 40.0f << QStringList{"-10.0", "0.0", "10.0", "20.0", "30.0", "40.0"};
        QTest::newRow("range exactly 1: two decimals")
            << 2.0f << 3.0f << QStringList{"2.00", "2.20", "2.40", "2.60", "2.80", "3.00"};
        QTest::newRow("range exactly 10: one decimal")
            << 0.0f << 10.0f << QStringList{"0.0", "2.0", "4.0", "6.0", "8.0", "10.0"};
        // 0.1f and 0.6f are not exact in binary, but the labels must still come out as the plain
        // decimals.
        QTest::newRow("single precision noise")
            << 0.1f << 0.6f << QStringList{"0.100", "0.200", "0.300", "0.400", "0.500", "0.600"};
        // The steps are 0.005 apart from −0.0125. Halves round away from zero, so −0.0075 shows as
        // −0.008 and 0.0025 as 0.003.
        QTest::newRow("halves away from zero")
            << -0.0125f << 0.0125f
            << QStringList{"-0.013", "-0.008", "-0.003", "0.003", "0.008", "0.013"};
    }
    void valueLabels() {
        QFETCH(float, vmin);
        QFETCH(float, vmax);
        QStringList labels;
        for (int i = 0; i <= 5; ++i)
            labels << CurveChart::valueLabel(vmin, vmax, i);
        QTEST(labels, "labels");
    }

    void timeLabels_data() {
        QTest::addColumn<QString>("t0");
        QTest::addColumn<QString>("t1");
        QTest::addColumn<int>("i");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        // Tick 0 is the start time itself, whatever the span.
        QTest::newRow("2011-03-05 14:30") << "2011-03-05 14:30:00"
                                          << "2011-03-06 00:00:00" << 0 << "11-3-5"
                                          << "14:30";
        // Eight days over eight ticks makes each tick one day, so tick 4 falls on 03-05.
        QTest::newRow("middle tick") << "2011-03-01 00:00:00"
                                     << "2011-03-09 00:00:00" << 4 << "11-3-5"
                                     << "00:00";
        QTest::newRow("last tick") << "2011-03-01 00:00:00"
                                   << "2011-12-31 23:59:00" << 8 << "11-12-31"
                                   << "23:59";
        // Eight hours over eight ticks makes each tick one hour. The year keeps its leading zero,
        // while month and day are not padded.
        QTest::newRow("two-digit year") << "2009-01-01 00:00:00"
                                        << "2009-01-01 08:00:00" << 1 << "09-1-1"
                                        << "01:00";
        // A span of 479 s gives 59.875 s per tick. Tick 1 is at 14:30:59.875, and it still shows
        // 14:30.
        QTest::newRow("seconds are cut, not rounded") << "2011-03-05 14:30:00"
                                                      << "2011-03-05 14:37:59" << 1 << "11-3-5"
                                                      << "14:30";
    }
    void timeLabels() {
        QFETCH(QString, t0);
        QFETCH(QString, t1);
        QFETCH(int, i);
        const auto [date, time] = CurveChart::timeLabel(sec(t0), sec(t1), i);
        QTEST(date, "date");
        QTEST(time, "time");
    }

    void gridLines_data() {
        QTest::addColumn<bool>("grid");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void gridLines() {
        QFETCH(bool, grid);
        const QImage img = CurveChart::draw(spanningChart(), kSize, grid);
        // Dotted: along the lines, black pixels with gaps between them.
        auto dottedRow = [&](int y) {
            const int n = countColour(img, QRect(60, y, 690, 1), kBlack);
            return grid ? n > 150 && n < 600 : n == 0;
        };
        auto dottedColumn = [&](int x) {
            const int n = countColour(img, QRect(x, 45, 1, 380), kBlack);
            return grid ? n > 80 && n < 330 : n == 0;
        };
        for (int i = 1; i <= 5; ++i)
            QVERIFY2(dottedRow(430 - CurveChart::roundEven(78.0 * i)),
                     qPrintable(QString::number(i)));
        for (int i = 1; i <= 8; ++i)
            QVERIFY2(dottedColumn(50 + CurveChart::roundEven(89.375 * i)),
                     qPrintable(QString::number(i)));
        // Nothing black elsewhere inside the plot area.
        QCOMPARE(countColour(img, QRect(60, 360, 70, 60), kBlack), 0);
    }

    void equalValuesStandAtMidHeight() {
        ChartData d = chartOf({series("A", {{"2011-03-01 00:00:00", 12.3f},
                                            {"2011-03-05 00:00:00", 12.3f},
                                            {"2011-03-09 00:00:00", 12.3f}})});
        // The stored float 12.3f is shown widened to double with 15 significant digits, which
        // exposes its binary error.
        QCOMPARE(CurveChart::equalValueLabel(d.vmin), QString("12.3000001907349"));
        const QImage img = CurveChart::draw(d, kSize, false);
        const auto g = CurveChart::geometry(kSize);
        // Reference line at top - 3 + round(195) = 232, to right + 3; points at 40 + 195 = 235.
        QCOMPARE(img.pixelColor(200, 232), kBlack);
        QCOMPARE(img.pixelColor(768, 232), kBlack);
        QCOMPARE(img.pixelColor(769, 232), kWhite);
        // With all values equal, the points stand at mid height: 40 + 390 / 2 = 235.
        const QPoint mid = CurveChart::pointOf(d, g, sec("2011-03-05 00:00:00"), 12.3f);
        // 03-05 is half of the eight days, so x is 50 + 715 / 2 = 357.5 past the axis, and 357.5
        // rounds to the even 358.
        QCOMPARE(mid, QPoint(408, 235)); // x = 50 + round(357.5), halves to even
        QCOMPARE(img.pixelColor(mid), CurveChart::colours()[0]);
        QCOMPARE(img.pixelColor(300, 235), CurveChart::colours()[0]); // the line between
        // The value label at (30, 32 + round(196.5)) = (30, 228); no value ticks.
        QVERIFY(countInk(img, QRect(30, 228, 19, 11)) > 5);
        // x 44 on row 352 would be part of a major value tick, and here it is white.
        QCOMPARE(img.pixelColor(44, 352), kWhite);
    }

    // Left to the implementer: no readings at all. The chart shows its axes over the chosen
    // period, no value labels and no curves, and says that there is no data.
    void noReadingsDrawsAnEmptyChart() {
        // Without readings, the axis takes the chosen period.
        ChartData d = chartOf({series("A", {}), series("B", {})}, "2011-03-01 10:00:00",
                              "2011-03-09 10:00:00");
        QVERIFY(!d.anyReadings());
        QCOMPARE(d.timeAxis(),
                 std::make_pair(sec("2011-03-01 10:00:00"), sec("2011-03-09 10:00:00")));
        const QImage img = CurveChart::draw(d, kSize, false);
        QCOMPARE(img.size(), kSize);
        for (const QColor& c : CurveChart::colours())
            QCOMPARE(countColour(img, img.rect(), c), 0);
        QCOMPARE(img.pixelColor(50, 200), kBlack);
        QCOMPARE(img.pixelColor(42, 352), kBlack);             // ticks stay
        QCOMPARE(countInk(img, QRect(5, 347, 36, 11)), 0);     // without labels
        QVERIFY(countInk(img, QRect(300, 225, 200, 20)) > 20); // "没有任何数据！"
        QCOMPARE(CurveChart::timeLabel(d.timeAxis().first, d.timeAxis().second, 4),
                 std::make_pair(QString("11-3-5"), QString("10:00")));
        // x 408 is 358/715 of eight days from the start, about 4 days and 8 minutes, which reads
        // as 03-05 10:08. With no readings the value text is empty.
        const auto r = CurveChart::readout(d, kSize, QPoint(408, 200));
        QVERIFY(r);
        QCOMPARE(r->value, QString());
        QCOMPARE(r->time, QString("2011-03-05 10:08"));

        // A period without width is widened to a day around it.
        ChartData same = chartOf({series("A", {})}, "2011-03-05 10:00:00", "2011-03-05 10:00:00");
        // 43200 s is half a day on each side of the single instant.
        QCOMPARE(same.timeAxis(), std::make_pair(sec("2011-03-05 10:00:00") - 43200,
                                                 sec("2011-03-05 10:00:00") + 43200));
        QVERIFY(!CurveChart::draw(same, kSize, false).isNull());
    }

    // Left to the implementer: every reading at one time. The time axis is a day centred on
    // that time, so the readings stand in the middle under their own label.
    void oneTimeStandsInTheMiddle() {
        // The chosen period runs 08:00 to 08:00, but the axis follows the one reading time, as
        // tick 0 below shows.
        ChartData d = chartOf({series("A", {{"2011-03-05 14:30:00", 1.0f}}),
                               series("B", {{"2011-03-05 14:30:00", 3.0f}})},
                              "2011-03-05 08:00:00", "2011-03-06 08:00:00");
        QCOMPARE(d.tmin, d.tmax);
        const auto g = CurveChart::geometry(kSize);
        const QImage img = CurveChart::draw(d, kSize, false);
        // The middle of the axis is 50 + roundEven(357.5) = 408. The values 1 and 3 are the
        // extremes, so they land on the bottom and top edges.
        QCOMPARE(CurveChart::pointOf(d, g, d.tmin, 1.0f), QPoint(408, 430));
        QCOMPARE(CurveChart::pointOf(d, g, d.tmin, 3.0f), QPoint(408, 40));
        QCOMPARE(img.pixelColor(408, 428), CurveChart::colours()[0]);
        QCOMPARE(img.pixelColor(408, 40), CurveChart::colours()[1]);
        const auto [t0, t1] = d.timeAxis();
        QCOMPARE(CurveChart::timeLabel(t0, t1, 4),
                 std::make_pair(QString("11-3-5"), QString("14:30")));
        // Tick 0 is 14:30 minus 12 hours, which is 02:30.
        QCOMPARE(CurveChart::timeLabel(t0, t1, 0),
                 std::make_pair(QString("11-3-5"), QString("02:30")));
    }

    void readout_data() {
        QTest::addColumn<QPoint>("mouse");
        QTest::addColumn<QString>("value"); // "-" for none
        QTest::addColumn<QString>("time");
        // Points on any edge of the plot area give no read-out. Only x 51..764 and y 41..429 lie
        // inside.
        QTest::newRow("on the value axis") << QPoint(50, 200) << "-"
                                           << "";
        QTest::newRow("on the right edge") << QPoint(765, 200) << "-"
                                           << "";
        QTest::newRow("on the top edge") << QPoint(300, 40) << "-"
                                         << "";
        QTest::newRow("on the time axis") << QPoint(300, 430) << "-"
                                          << "";
        // The value is 1/390 × 100 = 0.256, shown as 0.26. The time is 1/715 of eight days, about
        // 967 s, which shows as 00:16.
        QTest::newRow("inside, near the origin") << QPoint(51, 429) << "0.26"
                                                 << "2011-03-01 00:16";
        // The value is 195/390 × 100 = 50. The time is 357/715 of eight days, 3 days 23:51:56, and
        // the minutes are cut to 23:51.
        QTest::newRow("middle") << QPoint(407, 235) << "50.00"
                                << "2011-03-04 23:51";
        // The value is 389/390 × 100 = 99.74. The time is 714/715 of eight days, 7 days 23:43:53,
        // which shows as 03-08 23:43.
        QTest::newRow("inside, near the top right") << QPoint(764, 41) << "99.74"
                                                    << "2011-03-08 23:43";
    }
    void readout() {
        QFETCH(QPoint, mouse);
        QFETCH(QString, value);
        ChartData d = chartOf(
            {series("A", {{"2011-03-01 00:00:00", 0.0f}, {"2011-03-09 00:00:00", 100.0f}})});
        const auto r = CurveChart::readout(d, kSize, mouse);
        // A result is expected exactly when the row gives a value other than "-".
        QCOMPARE(bool(r), value != "-");
        if (r) {
            QCOMPARE(r->value, value);
            QTEST(r->time, "time");
        }
    }

    // ------------------------------------------------------------ through the window

    void tenSensorsAreRefusedNineDrawnInOrder() {
        // S0 to S9 get days 1 to 9, and S9 wraps back to day 1.
        for (int i = 0; i < 10; ++i)
            add(QString("S%1").arg(i), QString("2021-02-0%1 08:00:00").arg(i % 9 + 1), "1", "2");
        auto w = open();
        tickAll(*w, 10);
        dialogs->clear();
        // Ten ticked sensors are refused with a message. No picture is made, the chart stays
        // marked stale and saving stays disabled.
        click(*w, "BitDraw");
        QCOMPARE(dialogs->texts(), QStringList{"请不要同时选择10个传感器进行作图"});
        QCOMPARE(dialogs->last().caption, QString("提示信息"));
        QVERIFY(picture(*w).isNull());
        QVERIFY(SensorQueryWindow::runState().chartStale);
        QVERIFY(!part<QAction>(*w, "tb_save")->isEnabled());

        // Unticking the tenth leaves nine sensors, and nine are drawn without complaint.
        w->setTicked(9, false);
        dialogs->clear();
        click(*w, "BitDraw");
        QVERIFY(dialogs->calls.isEmpty());
        const QImage img = picture(*w);
        QCOMPARE(img.size(), chartView(*w)->size());
        for (int i = 0; i < 9; ++i)
            QCOMPARE(img.pixelColor(25 + 110 * i, img.height() - 20), CurveChart::colours()[i]);
        // With no quantity button clicked, the title uses 数据2. The ticked numbers are joined by
        // commas in list order.
        QCOMPARE(w->chartData().title, QString("S0,S1,S2,S3,S4,S5,S6,S7,S8传感器数据2曲线图"));
        QVERIFY(!SensorQueryWindow::runState().chartStale);
    }

    void quantityUnitAndFilters_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("title");
        QTest::newRow("数据1") << "RB1" << QList<float>{1.5f, -2.0f} << "mm"
                               << "北桩传感器数据1曲线图";
        QTest::newRow("数据2") << "RB2" << QList<float>{10.0f, 30.0f} << "kN"
                               << "北桩传感器数据2曲线图";
        QTest::newRow("温度") << "RB3" << QList<float>{21.5f, 1000.0f} << "℃"
                              << "北桩传感器温度曲线图";
    }
    void quantityUnitAndFilters() {
        QFETCH(QString, radio);
        QFETCH(QList<float>, values);
        // The display name replaces the number in the list and in the legend.
        QVERIFY(settings->writeString("传感器名称", "北桩", "North"));
        // The padded temperature " 21.5 " is still read as 21.5.
        add("北桩", "2021-02-01 08:00:00", "1.5", "10", " 21.5 ");
        add("北桩", "2021-02-02 08:00:00", "--", "", "x"); // no number: left out
        add("北桩", "2021-02-30 08:00:00", "7", "7", "7"); // no such date: left out
        // Exponent forms count as numbers: 3e1 is 30 and 1E3 is 1000.
        add("北桩", "2021-02-03 08:00:00", "-2", "3e1", "1E3");
        // Numbers beyond float range would make the scale infinite: left out.
        add("北桩", "2021-02-04 08:00:00", "1e39", "-1e40", "5e38");
        auto w = open();
        w->setTicked(0, true);
        QCOMPARE(part<QListWidget>(*w, "CheckListBox1")->item(0)->text(), QString("North"));
        // RB1, RB2 and RB3 pick the quantity: data1, data2 or temperature.
        part<QRadioButton>(*w, radio.toLatin1().constData())->click();
        click(*w, "BitDraw");
        const ChartData& d = w->chartData();
        QCOMPARE(d.series.size(), size_t(1));
        QCOMPARE(QList<float>(d.series[0].values.begin(), d.series[0].values.end()), values);
        QCOMPARE(d.series[0].legend, QString("North"));
        QTEST(d.unit, "unit");
        QTEST(d.title, "title");
    }

    void gridTogglesRedrawWithoutQuerying() {
        add("A", "2021-02-01 08:00:00", "1", "1");
        add("A", "2021-02-09 08:00:00", "1", "5");
        auto w = open();
        w->setTicked(0, true);
        click(*w, "BitDraw");
        const QImage before = picture(*w);
        // With the rows deleted, a redraw that queried again would have no curve. The coloured
        // pixels after the toggle prove the stored data was reused.
        db->ExecSQL1("delete from mc");
        trigger(*w, "tb_grid");
        QVERIFY(SensorQueryWindow::runState().showGrid);
        const QImage after = picture(*w);
        QVERIFY(after != before);
        QVERIFY(countColour(after, after.rect(), CurveChart::colours()[0]) > 20); // still there
        trigger(*w, "tb_grid");
        // Turning the grid off again gives back the identical first image.
        QCOMPARE(picture(*w), before);
        // "图形" with nothing changed shows the last chart again, also without querying.
        click(*w, "BitDraw");
        QCOMPARE(picture(*w), before);
    }

    void readoutLabelsFollowTheMouse() {
        add("A", "2021-02-01 00:00:00", "1", "0");
        add("A", "2021-02-09 00:00:00", "1", "100");
        auto w = open();
        w->setTicked(0, true);
        click(*w, "BitDraw");
        const int W = picture(*w).width();
        const QLabel* value = part<QLabel>(*w, "LabelValue");
        const QLabel* time = part<QLabel>(*w, "LabelTime");
        // The read-out is off until tb_ZB is triggered, so the labels stay hidden.
        moveMouse(*w, QPoint(200, 200)); // read-out off
        QVERIFY(!value->isVisible() && !time->isVisible());
        trigger(*w, "tb_ZB");
        moveMouse(*w, QPoint(200, 200));
        QVERIFY(value->isVisible() && time->isVisible());
        const auto r = CurveChart::readout(w->chartData(), picture(*w).size(), QPoint(200, 200));
        QCOMPARE(value->text(), r->value);
        QCOMPARE(time->text(), r->time);
        // The value label sits 3 px right of the mouse and 23 px above it. The time label is 11 px
        // lower, 12 px above the mouse.
        QCOMPARE(value->pos(), QPoint(203, 177));
        QCOMPARE(time->pos(), QPoint(203, 188));
        // Near the right edge both labels end at the mouse.
        const int X = W - 40;
        moveMouse(*w, QPoint(X, 200));
        const int width = QFontMetrics(time->font()).horizontalAdvance(time->text());
        QCOMPARE(time->x(), X - width);
        QCOMPARE(value->x(), X - width);
        // x 20 is left of the value axis at x 50, outside the plot area.
        moveMouse(*w, QPoint(20, 200)); // outside the plot area
        QVERIFY(!value->isVisible() && !time->isVisible());
    }

    void savePicture() {
        add("A", "2021-02-01 08:00:00", "1", "1");
        auto w = open();
        const QString folder = dir->file("曲线图");
        // The chart folder is 曲线图 inside the program folder.
        QCOMPARE(w->chartFolder(), folder);
        // Nothing drawn yet: the action is disabled, the handler still refuses.
        QVERIFY(!part<QAction>(*w, "tb_save")->isEnabled());
        // invokeMethod calls the slot directly and bypasses the disabled action, so this checks
        // the handler's own refusal.
        QVERIFY(QMetaObject::invokeMethod(w.get(), "onSaveChart"));
        QCOMPARE(dialogs->texts(), QStringList{"无图片可保存，请检查！"});
        QCOMPARE(dialogs->last().caption, QString("提示"));
        QVERIFY(QDir(folder).exists()); // created on the way

        w->setTicked(0, true);
        click(*w, "BitDraw");
        // ".bmp" is added only when the name lacks it; the second save replaces the first
        // after the question.
        for (const QString& name : {QString("chart"), QString("chart.bmp")}) {
            dialogs->clear();
            dialogs->saveAs(folder + "/" + name);
            trigger(*w, "tb_save");
            QCOMPARE(dialogs->calls.at(0).kind, QString("saveFile"));
            // The save dialog opens in the chart folder.
            QCOMPARE(dialogs->calls.at(0).text, folder);
            QCOMPARE(dialogs->calls.size(), name == "chart" ? 2 : 3);
            QCOMPARE(dialogs->last().text, QString("保存成功！"));
            QCOMPARE(dialogs->last().caption, QString("提示信息"));
            QImage saved(folder + "/chart.bmp", "BMP");
            QCOMPARE(saved.size(), picture(*w).size());
            // x 50 lies on the value axis, so the saved file keeps the drawing and not a blank
            // image.
            QCOMPARE(saved.pixelColor(50, 100), kBlack);
        }
        QVERIFY(!QFile::exists(folder + "/chart.bmp.bmp"));
        dialogs->clear();
        // Nothing is queued after clear(), so the save dialog is cancelled and no other dialog
        // follows.
        trigger(*w, "tb_save"); // cancelled
        QCOMPARE(dialogs->calls.size(), 1);
    }

    void uncreatableFolderIsReported() {
        add("A", "2021-02-01 08:00:00", "1", "1");
        // An ordinary file on the folder's path makes creating the folder fail.
        QFile blocker(dir->file("曲线图")); // a file where the folder should go
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto w = open();
        w->setTicked(0, true);
        click(*w, "BitDraw");
        dialogs->clear();
        dialogs->saveAs(dir->file("x"));
        trigger(*w, "tb_save");
        QCOMPARE(dialogs->texts(),
                 QStringList{"不能创建" + QDir::toNativeSeparators(dir->file("曲线图"))});
        QCOMPARE(dialogs->last().icon, Dialogs::Icon::Error);
        QVERIFY(!QFile::exists(dir->file("x.bmp")));
    }

    // Three simulated sensors over a month, saved for a look at the whole chart.
    void simulatedMonthPicture() {
        // Only 3001 gets a display name; 3002 and 3003 keep their numbers in the legend.
        settings->writeString("传感器名称", "3001", "北桩");
        const QDateTime start(QDate(2011, 3, 1), QTime(0, 0));
        // Readings every 6 hours over 31 days, 124 per sensor, while 3003 gets one a day.
        for (int h = 0; h < 31 * 24; h += 6) {
            const QString t = start.addSecs(qint64(h) * 3600).toString("yyyy-MM-dd HH:mm:ss");
            const double day = h / 24.0;
            // data1 is always 0; the curves come from data2, the quantity drawn when no button is
            // clicked.
            add("3001", t, "0", QString::number(20 + 8 * std::sin(day / 5), 'f', 2));
            add("3002", t, "0", QString::number(12 + day * 0.4 + std::sin(day * 2), 'f', 2));
            if (h % 24 == 0)
                add("3003", t, "0", QString::number(30 - day * 0.5, 'f', 2));
        }
        auto w = open();
        tickAll(*w, 3);
        // Edit2 is set to "kN" before the chart is drawn.
        part<QLineEdit>(*w, "Edit2")->setText("kN");
        click(*w, "BitDraw");
        trigger(*w, "tb_grid");
        const QImage img = picture(*w);
        QVERIFY(!img.isNull());
        for (int i = 0; i < 3; ++i)
            QVERIFY(countColour(img, img.rect(), CurveChart::colours()[i]) > 200);
        // The file is written outside the fixture folder, so it stays after the run.
        QVERIFY(img.save("/tmp/sensorquery_chart.png", "PNG"));
    }
};

// QTEST_MAIN creates the application object that widgets and fonts need. The moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(SensorQueryChartTest)
#include "sensorquery_chart_test.moc"
