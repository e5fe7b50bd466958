// The processing window on a real store in a temporary program folder with scripted
// dialogs: opening, listing, the partner check, the borehole boxes, both computations and
// the raw reading panel, driven through the real widgets on the offscreen platform.
#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "processing/ProcessingWindow.h"
#include "processing/RawReadingPanel.h"
#include "processing/SurveyRowPainter.h"
#include "store/Database.h"
#include "store/Transaction.h"
#include "support/SurveyFixture.h"
#include "support/WindowFixture.h"
#include "ui/ErrorReport.h"
#include "ui/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <memory>

using SurveyFixture::addReading;

namespace {
const QString kError = QStringLiteral("错误提示");
// Surveys of the partner check: rows 1, 2, 3 and 5 alike, row 4 abnormal, row 6 deeper. The
// third survey's time has seconds, which every step carries along.
const QStringList kTimes = {"2021-06-12 08:00:00", "2021-06-12 09:00:00", "2021-06-12 10:00:07",
                            "2021-06-12 11:00:00", "2021-06-12 12:00:00", "2021-06-12 13:00:00"};
} // namespace

class ProcessingWindowTest : public QObject, TestSupport::WindowFixture<> {
    Q_OBJECT

    std::unique_ptr<ProcessingWindow> open() {
        auto w = std::make_unique<ProcessingWindow>(dir->path(), *settings);
        w->show();
        return w;
    }
    static StringGrid* list(ProcessingWindow& w) { return child<StringGrid>(w, "StringGrid1"); }
    static void setPeriod(ProcessingWindow& w, QDate start, QDate end) {
        child<QDateTimeEdit>(w, "datepstart")->setDate(start);
        child<QDateTimeEdit>(w, "datepend")->setDate(end);
    }
    static void confirm(ProcessingWindow& w) {
        setPeriod(w, QDate(2021, 6, 1), QDate(2021, 6, 30));
        child<QPushButton>(w, "BitTimeEnter")->click();
    }
    // Types a partner number into a row's box and presses Enter, as the user does.
    static void enterPartner(ProcessingWindow& w, int row, const QString& text) {
        QLineEdit* box = w.partnerBox(row);
        QVERIFY(box);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static void chooseHole(ProcessingWindow& w, int row, int index) {
        QComboBox* box = w.holeNameBox(row);
        QVERIFY(box);
        box->setCurrentIndex(index);
    }
    static QString partners(ProcessingWindow& w) {
        QStringList out;
        for (int r = 1; r < list(w)->gridRowCount(); ++r)
            out << w.partnerText(r);
        return out.join(u',');
    }
    // Six surveys of four readings at 0.5 m steps; row 4 has two readings at 1.0 m, row 6
    // goes deeper.
    void addPartnerSurveys() {
        Transaction tx(*db);
        for (int i = 0; i < 6; ++i) {
            const int count = i == 5 ? 5 : 4;
            for (int k = 1; k <= count; ++k)
                addReading(*db, QString("P%1").arg(i + 1), kTimes[i], 2, 0.5 * k, 10 * i + k, k);
        }
        // A second reading at (to the millimetre) the same depth, which makes the survey faulty.
        addReading(*db, "P4", kTimes[3], 2, 1.0004, 9, 9);
        tx.commit();
    }
    void addNames() { db->ExecSQL1("insert into ma(ma01,ma02) values('北孔','P1'),('南孔','P2')"); }
    int mdCount(const QString& where = "1=1") {
        return SurveyFixture::count(*db, "select count(*) from md where " + where);
    }

private slots:
    void initTestCase() { QVERIFY(startSession(QDateTime(QDate(2021, 7, 15), QTime(10, 30)))); }
    void cleanupTestCase() { endSession(); }
    void init() { QVERIFY(openProgramFolder()); }
    void cleanup() { closeProgramFolder(); }

    void opensWithEmptyListAndDefaultPeriod() {
        auto w = open();
        QCOMPARE(w->windowTitle(), QString("数据处理"));
        QCOMPARE(list(*w)->colCount(), 8);
        QCOMPARE(list(*w)->gridRowCount(), 2);
        QCOMPARE(list(*w)->cell(6, 0), QString(" 对称数据序号"));
        QCOMPARE(list(*w)->colWidth(5), 250);
        QCOMPARE(child<QDateTimeEdit>(*w, "datepstart")->date(), QDate(2021, 7, 14));
        QCOMPARE(child<QDateTimeEdit>(*w, "datepend")->date(), QDate(2021, 7, 15));
        QCOMPARE(child<QComboBox>(*w, "ComboBox1")->count(), 0);
        QVERIFY(child<QLabel>(*w, "Panel8")->isHidden());
        QVERIFY(child<RawReadingPanel>(*w, "Panel4")->isHidden());
        child<QToolButton>(*w, "BitBtn2")->click(); // the pairing panel is already on view
        QVERIFY(dialogs->calls.isEmpty());
    }

    // The pickers span the stored surveys, of the whole table or of the chosen borehole; a
    // borehole without point numbers or surveys leaves them as they are.
    void pickersFollowTheBorehole() {
        addNames();
        db->ExecSQL1("insert into ma(ma01,ma02) values('空孔','P9')");
        addReading(*db, "P1", "2021-05-02 08:00:00", 2, 0.5, 1, 1);
        addReading(*db, "P2", "2021-06-20 08:00:00", 2, 0.5, 1, 1);
        auto w = open();
        auto* start = child<QDateTimeEdit>(*w, "datepstart");
        auto* end = child<QDateTimeEdit>(*w, "datepend");
        QCOMPARE(start->date(), QDate(2021, 5, 2));
        QCOMPARE(end->date(), QDate(2021, 6, 20));
        auto* hole = child<QComboBox>(*w, "ComboBox1");
        QCOMPARE(hole->currentText(), QString());
        QCOMPARE(hole->count(), 3);
        hole->setCurrentText("南孔");
        QCOMPARE(start->date(), QDate(2021, 6, 20));
        hole->setCurrentText("空孔");
        hole->setCurrentText("无此孔");
        QCOMPARE(start->date(), QDate(2021, 6, 20));
        QCOMPARE(end->date(), QDate(2021, 6, 20));
        hole->setCurrentText(" ");
        QCOMPARE(start->date(), QDate(2021, 5, 2));
        QVERIFY(dialogs->calls.isEmpty());
    }

    // A listing fills the eight columns; one that finds nothing (an empty period, or a
    // borehole without point numbers) leaves the list, its boxes and its pairs as they were.
    void listingAndEmptyListing() {
        addPartnerSurveys();
        addNames();
        auto w = open();
        confirm(*w);
        StringGrid* grid = list(*w);
        QCOMPARE(grid->gridRowCount(), 7);
        QCOMPARE(grid->grid().rowTexts(1),
                 (QStringList{"1", "P1", kTimes[0], "2", "   0.5m~2m", "数据正常", "", ""}));
        QCOMPARE(grid->cell(5, 4), QString("数据异常,请检查"));
        QVERIFY(!w->rowBoxesEnabled(4));
        QVERIFY(!w->partnerBox(4)->isEnabled());
        QVERIFY(!w->holeNameBox(4)->isEnabled());
        enterPartner(*w, 1, "3");
        QCOMPARE(partners(*w), QString("3,,1,,,"));

        setPeriod(*w, QDate(2022, 1, 1), QDate(2022, 1, 2));
        child<QPushButton>(*w, "BitTimeEnter")->click();
        child<QComboBox>(*w, "ComboBox1")->setCurrentText("无此孔");
        confirm(*w);
        QCOMPARE(grid->gridRowCount(), 7);
        QCOMPARE(partners(*w), QString("3,,1,,,"));
        QVERIFY(dialogs->calls.isEmpty());

        child<QComboBox>(*w, "ComboBox1")->setCurrentText("北孔");
        confirm(*w);
        QCOMPARE(grid->gridRowCount(), 2);
        QCOMPARE(grid->cell(1, 1), QString("P1"));
        QCOMPARE(partners(*w), QString(""));
    }

    void partnerCheck_data() {
        QTest::addColumn<QStringList>("entries"); // "row:text"
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("partners");
        const QString whole = "    请输入整数!     ", depth = "   所选相对数据孔深不一致！",
                      taken = "  所选数据已与别的数据配对，请检查！",
                      unusable = "  所选数据不可用，请检查!  ";
        QTest::newRow("accepted") << QStringList{"1:3"} << QStringList{} << "3,,1,,,";
        QTest::newRow("not whole") << QStringList{"1:2.5"} << QStringList{whole} << ",,,,,";
        QTest::newRow("zero") << QStringList{"1:0"} << QStringList{depth} << ",,,,,";
        QTest::newRow("negative") << QStringList{"1:-1"} << QStringList{depth} << ",,,,,";
        QTest::newRow("past last") << QStringList{"1:7"} << QStringList{depth} << ",,,,,";
        QTest::newRow("other depths") << QStringList{"1:6"} << QStringList{depth} << ",,,,,";
        QTest::newRow("itself") << QStringList{"1:1"} << QStringList{taken} << ",,,,,";
        QTest::newRow("taken") << QStringList{"1:3", "2:3"} << QStringList{taken} << "3,,1,,,";
        QTest::newRow("abnormal") << QStringList{"1:4"} << QStringList{unusable} << ",,,,,";
        QTest::newRow("emptied") << QStringList{"1:3", "1:"} << QStringList{} << ",,,,,";
        QTest::newRow("moved") << QStringList{"1:3", "1:5"} << QStringList{} << "5,,,,1,";
        QTest::newRow("partner side") << QStringList{"1:3", "3:2"} << QStringList{} << ",3,2,,,";
        QTest::newRow("again") << QStringList{"1:3", "1:3"} << QStringList{} << "3,,1,,,";
    }
    void partnerCheck() {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, messages);
        QFETCH(QString, partners);
        addPartnerSurveys();
        auto w = open();
        confirm(*w);
        for (const QString& e : entries)
            enterPartner(*w, e.section(':', 0, 0).toInt(), e.section(':', 1));
        QCOMPARE(dialogs->texts(), messages);
        for (const auto& c : dialogs->calls)
            QCOMPARE(c.caption, kError);
        QCOMPARE(this->partners(*w), partners);
    }

    // Leaving a partner box checks it like Enter does.
    void leavingTheBoxChecksIt() {
        addPartnerSurveys();
        auto w = open();
        w->activateWindow();
        confirm(*w);
        QLineEdit* box = w->partnerBox(2);
        box->setFocus();
        QTest::keyClicks(box, "5");
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
        QCOMPARE(partners(*w), QString(",5,,,2,"));
    }

    // Choosing a borehole for a paired row chooses it for the partner; without a pair the
    // choice is refused. The remembered name of a point is chosen when listing.
    void holeNameBoxes() {
        addPartnerSurveys();
        db->ExecSQL1("insert into ma(ma01,ma02) values(' 北孔','P1'),('南孔','P2'),('北孔','P3')");
        QVERIFY(settings->writeString("测孔名称", "p2", "北孔"));
        auto w = open();
        confirm(*w);
        QCOMPARE(w->holeNameBox(1)->count(), 3);
        QCOMPARE(w->holeNameBox(1)->itemText(0), QString("北孔"));
        QCOMPARE(w->holeNameBox(2)->currentIndex(), 2); // the last of the equal names
        QCOMPARE(w->holeNameOf(1), QString());

        chooseHole(*w, 1, 1);
        QCOMPARE(dialogs->texts(), QStringList{"  请先设置配对数据！  "});
        QCOMPARE(w->holeNameOf(1), QString());
        QCOMPARE(w->holeNameBox(1)->currentIndex(), -1);

        enterPartner(*w, 1, "3");
        chooseHole(*w, 1, 1);
        QCOMPARE(w->holeNameOf(3), QString("南孔"));
        QCOMPARE(w->holeNameBox(3)->currentIndex(), 1);
        QCOMPARE(dialogs->calls.size(), 1);
    }

    // Paired rows yellow, abnormal rows grey, the remark of a processed survey red on green.
    void rowShades() {
        addPartnerSurveys();
        SurveyFixture::addResult(*db, "北孔", "P2", kTimes[1], "P9", "2021-01-01 00:00:00");
        auto w = open();
        confirm(*w);
        enterPartner(*w, 1, "3");
        QCOMPARE(list(*w)->cell(5, 2), "已处理: P9 2021-01-01 00:00:00   北孔");
        const QImage shot = list(*w)->viewport()->grab().toImage();
        auto colourAt = [&](int row, int col) {
            const QRect r = list(*w)->visualRect(list(*w)->model()->index(row - 1, col));
            return QColor(shot.pixel(r.right() - 3, r.center().y()));
        };
        QCOMPARE(colourAt(1, 2), SurveyRowPainter::kPairedYellow);
        QCOMPARE(colourAt(3, 4), SurveyRowPainter::kPairedYellow);
        QCOMPARE(colourAt(4, 1), SurveyRowPainter::kAbnormalGrey);
        QCOMPARE(colourAt(2, 5), SurveyRowPainter::kListGreen);
        QVERIFY(colourAt(2, 1) != SurveyRowPainter::kPairedYellow);
        // The bands reach the list's right edge, past the borehole column's own width.
        const int right = list(*w)->viewport()->width() - 3;
        const int y1 = list(*w)->visualRect(list(*w)->model()->index(0, 1)).center().y();
        const int y4 = list(*w)->visualRect(list(*w)->model()->index(3, 1)).center().y();
        QVERIFY(right > list(*w)->columnViewportPosition(7) + 120);
        QCOMPARE(QColor(shot.pixel(right, y1)), SurveyRowPainter::kPairedYellow);
        QCOMPARE(QColor(shot.pixel(right, y4)), SurveyRowPainter::kAbnormalGrey);
    }

    // The list's hint shows over cells that are shown whole; a cut cell shows its text.
    void listHintAndCutCells() {
        addPartnerSurveys();
        SurveyFixture::addResult(*db, "北孔", "P2", kTimes[1], "P9", "2021-01-01 00:00:00");
        auto w = open();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        confirm(*w);
        StringGrid* grid = list(*w);
        grid->setColWidth(5, 40);
        const auto tipAt = [&](int row, int col) {
            const QPoint at = grid->visualRect(grid->model()->index(row - 1, col)).center();
            QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
            QApplication::sendEvent(grid->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tipAt(1, 1), QString("双击显示原始数据"));
        QCOMPARE(tipAt(2, 5), QString("已处理: P9 2021-01-01 00:00:00   北孔"));
        QToolTip::hideText();
    }

    // Scrolling the list with the wheel over a row's borehole box scrolls; the box keeps its
    // borehole and no message opens.
    void wheelOverRowBoxesScrollsTheList() {
        {
            Transaction tx(*db);
            Statement ins(*db);
            SurveyFixture::prepareInsert(ins);
            for (int i = 0; i < 60; ++i)
                SurveyFixture::addSurvey(ins, QString("P%1").arg(i),
                                         QDateTime(QDate(2021, 6, 2), QTime(0, 0))
                                             .addSecs(i * 60)
                                             .toString("yyyy-MM-dd HH:mm:ss"),
                                         3);
            tx.commit();
        }
        addNames();
        auto w = open();
        confirm(*w);
        enterPartner(*w, 1, "2");
        chooseHole(*w, 1, 1);
        child<QPushButton>(*w, "BitTimeEnter")->setFocus();
        dialogs->clear();
        for (int row : {1, 3}) {
            list(*w)->verticalScrollBar()->setValue(0);
            QComboBox* box = w->holeNameBox(row);
            const int before = box->currentIndex();
            const QPointF at(box->width() / 2.0, box->height() / 2.0);
            QWheelEvent notch(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &notch);
            QVERIFY(list(*w)->verticalScrollBar()->value() > 0);
            QCOMPARE(w->holeNameOf(row), before < 0 ? QString() : box->itemText(before));
        }
        QCOMPARE(w->holeNameOf(1), QString("南孔"));
        QCOMPARE(w->holeNameOf(2), QString("南孔"));
        QVERIFY(dialogs->calls.isEmpty());
    }

    // Pairs (1,3) and (2,4) are computed in that order and written as the list shows them;
    // the window is given back with the final report.
    void computesPairsInListOrder() {
        addPartnerSurveys();
        addNames();
        db->ExecSQL1("delete from mb where rowid=(select max(rowid) from mb)"); // P4 normal
        auto w = open();
        confirm(*w);
        enterPartner(*w, 2, "4");
        enterPartner(*w, 1, "3");
        chooseHole(*w, 2, 1);
        chooseHole(*w, 3, 0);
        child<QPushButton>(*w, "BitOK")->click();
        QCOMPARE(dialogs->texts(), QStringList{"数据处理完成！"});
        QCOMPARE(dialogs->last().caption, QString("提示"));
        db->OpenSQL1("select holename,number0,number180,depth,addx from md order by rowid");
        QStringList rows;
        for (; !db->eof(); db->next())
            rows << QStringList{db->field(0).toString(), db->field(1).toString(),
                                db->field(2).toString(), db->field(3).toString(),
                                db->field(4).toString()}
                        .join(' ');
        QCOMPARE(rows, (QStringList{"北孔 P1 P3 2 -10", "北孔 P1 P3 1.5 -20", "北孔 P1 P3 1 -30",
                                    "北孔 P1 P3 0.5 -40", "南孔 P2 P4 2 -10", "南孔 P2 P4 1.5 -20",
                                    "南孔 P2 P4 1 -30", "南孔 P2 P4 0.5 -40"}));
        QVERIFY(child<QLabel>(*w, "Panel8")->isHidden());
        QVERIFY(list(*w)->isEnabled() && list(*w)->parentWidget()->parentWidget()->isEnabled());
        // The list is not rebuilt: the remarks change at the next listing.
        QCOMPARE(list(*w)->cell(5, 1), QString("数据正常"));
        confirm(*w);
        QCOMPARE(list(*w)->cell(5, 1), "已处理: P3 " + kTimes[2] + "   北孔");

        dialogs->clear();
        enterPartner(*w, 1, "3");
        chooseHole(*w, 1, 1);
        child<QPushButton>(*w, "BitBtn4")->click();
        QCOMPARE(mdCount("number0='P1' and addx=-10 and holename='南孔'"), 4); // not summed
    }

    // The notice shows and the main panel is disabled while a run is under way: still during
    // the refusal, hidden (panel still disabled) at the final report, all given back after.
    void noticeWhileComputing() {
        addPartnerSurveys();
        addNames();
        auto w = open();
        confirm(*w);
        enterPartner(*w, 1, "3");
        auto* notice = child<QLabel>(*w, "Panel8");
        auto* button = child<QPushButton>(*w, "BitOK");
        QStringList seen;
        dialogs->onCall = [&](const ScriptedDialogs::Call& c) {
            seen << c.text + (notice->isVisible() ? " notice" : "") +
                        (button->isEnabled() ? " enabled" : "");
        };
        button->click();
        chooseHole(*w, 1, 0);
        button->click();
        dialogs->onCall = {};
        QCOMPARE(seen, (QStringList{"有数据的测孔名称未设置，请检查！ notice", "数据处理完成！"}));
        QCOMPARE(notice->text(), QString("正在处理数据..."));
        QVERIFY(notice->isHidden());
        QVERIFY(button->isEnabled());
    }

    void missingHoleNameStopsBeforeWriting() {
        addPartnerSurveys();
        addNames();
        auto w = open();
        confirm(*w);
        enterPartner(*w, 1, "3");
        chooseHole(*w, 1, 0);
        enterPartner(*w, 2, "5");
        child<QPushButton>(*w, "BitOK")->click();
        QCOMPARE(dialogs->texts(), QStringList{"有数据的测孔名称未设置，请检查！"});
        QCOMPARE(mdCount(), 0);
        QVERIFY(child<QLabel>(*w, "Panel8")->isHidden());
        QVERIFY(child<QPushButton>(*w, "BitOK")->isEnabled());
    }

    // A hole depth that does not read as a number refuses the run before anything is written.
    void unreadableHoleDepthStopsBeforeWriting() {
        for (const QString& t : {kTimes[0], kTimes[1]})
            db->ExecSQL1("insert into mb(sensorno,meatime,holelong,deep,Xmm,Ymm) values(?,?,null,"
                         "0.5,1,1)",
                         {"P1", t});
        addNames();
        auto w = open();
        confirm(*w);
        enterPartner(*w, 1, "2");
        chooseHole(*w, 1, 0);
        child<QPushButton>(*w, "BitOK")->click();
        QCOMPARE(dialogs->texts(), QStringList{"第1行或第2行的孔深或日期无法识别，请检查！"});
        QCOMPARE(mdCount(), 0);
        QVERIFY(child<QLabel>(*w, "Panel8")->isHidden());
        QVERIFY(child<QPushButton>(*w, "BitOK")->isEnabled());
    }

    // A failure in the second pair: the first pair's new results stay, the second keeps its
    // earlier ones, the error is reported once and the window is given back.
    void failureInTheSecondPair() {
        addPartnerSurveys();
        addNames();
        SurveyFixture::addResult(*db, "旧孔", "P2", kTimes[1], "P5", kTimes[4]);
        auto w = open();
        confirm(*w);
        enterPartner(*w, 1, "3");
        enterPartner(*w, 2, "5");
        chooseHole(*w, 1, 0);
        chooseHole(*w, 2, 0);
        TestSupport::failWhen(*db, "fail_md", "insert", "md", "new.number0='P2' and new.depth=1.0",
                              "disk I/O error");
        child<QPushButton>(*w, "BitOK")->click();
        // Said as it is: which pair failed, how many pairs were stored and how many not.
        QCOMPARE(dialogs->texts(),
                 QStringList{QString("计算P2 %1与P5 %2这一对时数据库出错：已保存1对，其余1对没有"
                                     "保存，它们的原有结果不变。\ndisk I/O error")
                                 .arg(kTimes[1], kTimes[4])});
        QCOMPARE(dialogs->last().caption, ErrorReport::kAppTitle);
        QCOMPARE(mdCount("number0='P1'"), 4);
        QCOMPARE(mdCount("number0='P2'"), 1);
        QCOMPARE(mdCount("holename='旧孔'"), 1);
        QVERIFY(child<QLabel>(*w, "Panel8")->isHidden());
        QVERIFY(child<QPushButton>(*w, "BitOK")->isEnabled());
    }

    // Depths that only one pass holds are reported per pair under the final message.
    void skippedDepthsAreReported() {
        addPartnerSurveys();
        addNames();
        db->ExecSQL1("delete from mb where sensorno='P3' and deep=1.0");
        auto w = open();
        confirm(*w);
        QCOMPARE(list(*w)->cell(4, 3), QString("   0.5m~2m"));
        enterPartner(*w, 1, "3");
        chooseHole(*w, 1, 0);
        child<QPushButton>(*w, "BitOK")->click();
        QCOMPARE(dialogs->texts(), QStringList{"数据处理完成！\nP1 " + kTimes[0] + "与P3 " +
                                               kTimes[2] + "：1个深度只有一次测量，未计算"});
        QCOMPARE(mdCount(), 3);
    }

    // With a long list only the rows in view have boxes; they follow the rows as the list
    // scrolls, and what a row holds stays with it.
    void boxesFollowScrolling() {
        Transaction tx(*db);
        Statement ins(*db);
        SurveyFixture::prepareInsert(ins);
        for (int i = 0; i < 300; ++i)
            SurveyFixture::addSurvey(ins, QString("P%1").arg(i),
                                     QDateTime(QDate(2021, 6, 2), QTime(0, 0))
                                         .addSecs(i * 60)
                                         .toString("yyyy-MM-dd HH:mm:ss"),
                                     3);
        tx.commit();
        auto w = open();
        w->resize(1200, 700);
        confirm(*w);
        StringGrid* grid = list(*w);
        QCOMPARE(grid->gridRowCount(), 301);
        const int boxes = int(w->findChildren<QLineEdit*>("myedit").size());
        QVERIFY2(boxes < 60, qPrintable(QString::number(boxes)));
        enterPartner(*w, 2, "250");
        QLineEdit* box = w->partnerBox(250);
        QCOMPARE(box->text(), QString("2"));
        const QRect cell = grid->visualRect(grid->model()->index(249, 6));
        QCOMPARE(box->geometry().topLeft(), cell.topLeft());
        QCOMPARE(w->holeNameBox(250)->geometry().left(),
                 grid->visualRect(grid->model()->index(249, 7)).left());
        QVERIFY(box->isVisible());
        QVERIFY(!w->findChildren<QLineEdit*>("myedit").contains(nullptr));
        QCOMPARE(int(w->findChildren<QLineEdit*>("myedit").size()), boxes);
        // Resizing the window and a column keeps the boxes over their cells.
        w->resize(1000, 500);
        grid->setColWidth(3, 90);
        QCoreApplication::processEvents();
        box = w->partnerBox(250);
        QCOMPARE(box->geometry().topLeft(),
                 grid->visualRect(grid->model()->index(249, 6)).topLeft());
        const QRect holeCell = grid->visualRect(grid->model()->index(249, 7));
        QCOMPARE(w->holeNameBox(250)->geometry().topLeft(), holeCell.topLeft());
        QCOMPARE(w->holeNameBox(250)->width(), std::min(holeCell.width(), 120));
        grid->verticalScrollBar()->setValue(0);
        QCOMPARE(w->partnerBox(2)->text(), QString("250"));
        QCOMPARE(partners(*w).count(','), 299);
    }

    // Double-click opens the readings in depth order; marks go back to mb on closing and the
    // list is rebuilt, so the duplicate that made the survey abnormal no longer counts.
    void rawPanelMarksAndRebuilds() {
        addPartnerSurveys();
        auto w = open();
        confirm(*w);
        StringGrid* grid = list(*w);
        enterPartner(*w, 1, "3");
        emit grid->doubleClicked(grid->model()->index(3, 1));
        auto* panel = child<RawReadingPanel>(*w, "Panel4");
        QVERIFY(panel->isVisible());
        QVERIFY(!grid->isEnabled());
        QCOMPARE(child<QLabel>(*w, "Panel7")->text(), "P4 " + kTimes[3] + "原始数据");
        auto* table = child<StringGrid>(*w, "StringGrid2");
        QCOMPARE(table->gridRowCount(), 6);
        QStringList depths;
        for (int r = 1; r < table->gridRowCount(); ++r)
            depths << table->cell(4, r);
        QCOMPARE(depths, (QStringList{"0.5", "1", "1.0004", "1.5", "2"}));
        QCOMPARE(table->grid().rowTexts(1),
                 (QStringList{"1", "P4", kTimes[3], "2", "0.5", "31", "1", ""}));

        auto* mark = w->findChild<QAction*>("N_delete1");
        // The label follows the first selected row at every mouse press on the table.
        auto pressOn = [&](int row) {
            const QPoint at = table->visualRect(table->model()->index(row - 1, 1)).center();
            QTest::mousePress(table->viewport(), Qt::RightButton, {}, at);
            QTest::mouseRelease(table->viewport(), Qt::RightButton, {}, at);
        };
        table->selectRows(3, 4);
        pressOn(3);
        QCOMPARE(table->selectedRows(), qMakePair(3, 4));
        QCOMPARE(mark->text(), QString("删除"));
        mark->trigger();
        QCOMPARE(table->cell(7, 3), QString("已删除"));
        QCOMPARE(table->cell(7, 4), QString("已删除"));
        table->selectRows(4, 5);
        pressOn(5);
        QCOMPARE(mark->text(), QString("恢复"));
        mark->trigger();
        QCOMPARE(table->cell(7, 4), QString());
        QCOMPARE(table->cell(7, 5), QString());
        QCOMPARE(table->cell(7, 3), QString("已删除"));

        child<QPushButton>(*w, "Button1")->click();
        QVERIFY(panel->isHidden());
        QVERIFY(grid->isEnabled());
        QCOMPARE(SurveyFixture::count(*db, "select count(*) from mb where flag='已删除'"), 1);
        QCOMPARE(SurveyFixture::count(*db, "select count(*) from mb where sensorno='P4' and "
                                           "flag=''"),
                 4);
        QCOMPARE(grid->cell(5, 4), QString("数据正常")); // rebuilt
        QCOMPARE(partners(*w), QString(",,,,,"));        // the rebuild drops the entries
        QVERIFY(dialogs->calls.isEmpty());
    }

    // Closing without marking writes the same readings back and keeps the list.
    // Escape or closing the window with unsaved marks asks first: "是" writes them back,
    // "否" drops them; either way the window closes.
    void closingWithUnsavedMarks_data() {
        QTest::addColumn<bool>("writeBack");
        QTest::newRow("written back") << true;
        QTest::newRow("dropped") << false;
    }
    void closingWithUnsavedMarks() {
        QFETCH(bool, writeBack);
        addPartnerSurveys();
        auto w = open();
        confirm(*w);
        StringGrid* grid = list(*w);
        emit grid->doubleClicked(grid->model()->index(0, 1));
        auto* table = child<StringGrid>(*w, "StringGrid2");
        table->selectRows(1, 1);
        w->findChild<QAction*>("N_delete1")->trigger();
        dialogs->answer(writeBack ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QCOMPARE(dialogs->texts(), QStringList{"原始数据的删除标记还没有写回数据库，要先写回吗？"});
        QVERIFY(!w->isVisible());
        QCOMPARE(SurveyFixture::count(*db, "select count(*) from mb where flag='已删除'"),
                 writeBack ? 1 : 0);
    }

    // Without marks, or with the panel closed, Escape closes without asking.
    void closingWithoutMarksAsksNothing() {
        addPartnerSurveys();
        auto w = open();
        confirm(*w);
        emit list(*w)->doubleClicked(list(*w)->model()->index(0, 1));
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QVERIFY(dialogs->calls.isEmpty());
    }

    void rawPanelUnchangedKeepsList() {
        addPartnerSurveys();
        auto w = open();
        confirm(*w);
        enterPartner(*w, 1, "3");
        emit list(*w)->doubleClicked(list(*w)->model()->index(0, 1));
        child<QPushButton>(*w, "Button1")->click();
        QCOMPARE(partners(*w), QString("3,,1,,,"));
        QCOMPARE(SurveyFixture::count(*db, "select count(*) from mb where sensorno='P1' and "
                                           "flag=''"),
                 4);
    }

    // Marking every reading: the range shows no depth and the pair has nothing to compute.
    void allMarkedSurvey() {
        addPartnerSurveys();
        addNames();
        auto w = open();
        confirm(*w);
        emit list(*w)->doubleClicked(list(*w)->model()->index(2, 1));
        auto* table = child<StringGrid>(*w, "StringGrid2");
        table->selectRows(1, 4);
        emit table->customContextMenuRequested(QPoint(5, 5));
        w->findChild<QAction*>("N_delete1")->trigger();
        child<QPushButton>(*w, "Button1")->click();
        QCOMPARE(list(*w)->cell(4, 3), QString("   m~m"));
        // Depth ranges differ now, so the pair cannot be entered; the computation of such a
        // survey reads nothing.
        enterPartner(*w, 1, "3");
        QCOMPARE(dialogs->texts(), QStringList{"   所选相对数据孔深不一致！"});
    }

    // A failed write-back keeps the stored readings and the panel open with its marks.
    void rawPanelWriteBackFailure() {
        addPartnerSurveys();
        auto w = open();
        confirm(*w);
        emit list(*w)->doubleClicked(list(*w)->model()->index(0, 1));
        auto* table = child<StringGrid>(*w, "StringGrid2");
        table->selectRows(1, 2);
        emit table->customContextMenuRequested(QPoint(5, 5));
        w->findChild<QAction*>("N_delete1")->trigger();
        TestSupport::failWhen(*db, "fail_mb", "update", "mb", "new.deep=1.0", "database is locked");
        child<QPushButton>(*w, "Button1")->click();
        QCOMPARE(dialogs->texts(),
                 QStringList{ErrorReport::kDatabaseFailureLine + "\ndatabase is locked"});
        QCOMPARE(SurveyFixture::count(*db, "select count(*) from mb where flag is not null"), 0);
        QVERIFY(child<RawReadingPanel>(*w, "Panel4")->isVisible());
        QCOMPARE(table->cell(7, 1), QString("已删除"));
        db->ExecSQL1(db->isServer() ? "drop trigger fail_mb on mb" : "drop trigger fail_mb");
        child<QPushButton>(*w, "Button1")->click();
        QCOMPARE(SurveyFixture::count(*db, "select count(*) from mb where flag='已删除'"), 2);
        QVERIFY(list(*w)->isEnabled());
    }

    // A database file that cannot be used is reported, left as it is, and every action
    // reports again instead of failing silently.
    void unusableDatabase() {
        if (TestSupport::onServer())
            QSKIP("about the SQLite file");
        db.reset();
        QFile file(dir->file("data.db"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(4096, 'x'));
        file.close();
        auto w = open();
        QVERIFY(dialogs->calls.size() >= 2); // the failed open, then the failed first query
        for (const auto& c : dialogs->calls)
            QCOMPARE(c.caption, ErrorReport::kAppTitle);
        dialogs->clear();
        child<QPushButton>(*w, "BitTimeEnter")->click();
        QCOMPARE(dialogs->calls.size(), 1);
        QCOMPARE(list(*w)->gridRowCount(), 2);
        QCOMPARE(QFileInfo(dir->file("data.db")).size(), 4096);
    }

    // A double-click on a row without point number and date opens nothing.
    void doubleClickOnEmptyRow() {
        auto w = open();
        emit list(*w)->doubleClicked(list(*w)->model()->index(0, 1));
        QVERIFY(child<RawReadingPanel>(*w, "Panel4")->isHidden());
        QVERIFY(list(*w)->isEnabled());
    }

    // Dragging the title bar moves the panel, never past the left or top of its area.
    void rawPanelDrags() {
        addPartnerSurveys();
        auto w = open();
        confirm(*w);
        emit list(*w)->doubleClicked(list(*w)->model()->index(0, 1));
        auto* panel = child<RawReadingPanel>(*w, "Panel4");
        auto* title = child<QLabel>(*w, "Panel7");
        QCOMPARE(panel->pos(), QPoint(245, 100));
        QTest::mousePress(title, Qt::LeftButton, {}, QPoint(50, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(80, 30), title->mapToGlobal(QPointF(80, 30)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(title, &move);
        QCOMPARE(panel->pos(), QPoint(275, 120));
        QMouseEvent far(QEvent::MouseMove, QPointF(-500, -500),
                        title->mapToGlobal(QPointF(-500, -500)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(title, &far);
        QCOMPARE(panel->pos(), QPoint(0, 0));
        QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(10, 10));
        QMouseEvent after(QEvent::MouseMove, QPointF(90, 90), title->mapToGlobal(QPointF(90, 90)),
                          Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(title, &after);
        QCOMPARE(panel->pos(), QPoint(0, 0));
    }
};

QTEST_MAIN(ProcessingWindowTest)
#include "processing_window_test.moc"
