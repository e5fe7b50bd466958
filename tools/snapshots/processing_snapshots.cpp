// ui-snapshots-processing OUTDIR: pictures of the processing window over about 40 surveys,
// some paired, one abnormal and some processed: the list unscrolled, scrolled, and with the
// raw reading panel open on marked readings. The user manual shows processing-window.png and
// processing-raw.png under these names.
#include "common/SettingsFile.h"
#include "processing/PairComputation.h"
#include "processing/ProcessingWindow.h"
#include "processing/RawReadingPanel.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "support/SurveyFixture.h"
#include "support/TestSupport.h"
#include "ui/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <cstdio>

namespace {

QString timeOf(int i) {
    return QDateTime(QDate(2021, 6, 1 + i / 3), QTime(8 + 3 * (i % 3), 15 * (i % 4), 0))
        .toString("yyyy-MM-dd HH:mm:ss");
}

void fill(Database& db) {
    Transaction tx(db);
    Statement ins(db);
    SurveyFixture::prepareInsert(ins);
    for (int i = 0; i < 40; ++i) {
        const QString number = QString("10%1").arg(1 + i % 4, 2, 10, QChar('0'));
        const int count = i % 4 == 3 ? 40 : 60; // the fourth point's hole is shallower
        SurveyFixture::addSurvey(
            ins, number, timeOf(i), count, 0.5,
            [i](int k) { return std::round(50 * std::sin(k / 9.0 + i)) / 10; },
            [i](int k) { return std::round(30 * std::cos(k / 7.0 - i)) / 10; });
    }
    // A second reading at 12 m (to the millimetre): the sixth survey is abnormal.
    ins.exec({"1002", timeOf(5), 30.0, 12.0004, 1.0, 1.0});
    db.ExecSQL1("insert into ma(ma01,ma02) values('北坡1#孔','1001'),('北坡1#孔','1002'),"
                "('南坡2#孔','1003'),('南坡3#孔','1004')");
    tx.commit();
    // Surveys 0 and 2, 1 and 3 of the second day processed already.
    PairComputation::storeAll(db,
                              {{"1001", timeOf(0), "1003", timeOf(2), "北坡1#孔", 30},
                               {"1002", timeOf(1), "1001", timeOf(4), "北坡1#孔", 30},
                               {"1003", timeOf(6), "1001", timeOf(8), "南坡2#孔", 30}},
                              PairComputation::Mode::Vertical);
}

void settle() {
    TestSupport::waitFor([] { return false; }, 300);
}

void pair(ProcessingWindow& w, int row, int partner, int hole) {
    QLineEdit* box = w.partnerBox(row);
    QTest::keyClicks(box, QString::number(partner));
    QTest::keyClick(box, Qt::Key_Return);
    w.holeNameBox(row)->setCurrentIndex(hole);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A blinking text cursor would be caught on or off by chance: no blinking.
    QApplication::setCursorFlashTime(0);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(out);
    TestSupport::ProgramDir dir;
    ScriptedDialogs dialogs;
    SettingsFile settings(dir.file("系统配置.ini"));
    settings.writeString("测孔名称", "1004", "南坡3#孔");
    {
        Database db;
        if (!db.open(dir.path())) {
            std::fprintf(stderr, "%s\n", qPrintable(db.errorText()));
            return 1;
        }
        fill(db);
    }

    ProcessingWindow w(dir.path(), settings);
    // Narrower than the window's own size, so that the picture prints legibly across A4.
    w.resize(1180, 780);
    w.show();
    settle();
    w.findChild<QPushButton*>("BitTimeEnter")->click();
    pair(w, 11, 14, 0);
    pair(w, 12, 16, 1);
    pair(w, 30, 33, 2);
    settle();
    w.grab().save(out + "/processing-window.png");

    auto* list = w.findChild<StringGrid*>("StringGrid1");
    list->verticalScrollBar()->setValue(20);
    settle();
    w.grab().save(out + "/processing-list-scrolled.png");

    list->verticalScrollBar()->setValue(0);
    emit list->doubleClicked(list->model()->index(5, 1));
    auto* table = w.findChild<StringGrid*>("StringGrid2");
    table->selectRows(3, 5);
    emit table->customContextMenuRequested(QPoint(5, 5));
    w.findChild<QAction*>("N_delete1")->trigger();
    table->selectRows(8, 8);
    settle();
    w.grab().save(out + "/processing-raw.png");

    for (const auto& c : dialogs.calls)
        std::printf("asked: %s %s\n", qPrintable(c.caption), qPrintable(c.text));
    std::printf("pictures in %s\n", out.toLocal8Bit().constData());
    return 0;
}
