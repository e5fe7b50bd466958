// ui-snapshots-query OUTDIR: pictures of the inclinometer result query window on twelve
// surveys of a 30 m borehole: the results grid in survey colours, the profile chart with its
// reverse boxes (one survey reversed), the raw readings behind the results, and the relative
// view against the first survey. The user manual shows query-results.png, query-profile.png
// and query-raw.png under these names.
#include "common/SettingsFile.h"
#include "query/ResultQuery.h"
#include "query/ResultQueryWindow.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "support/MdFixture.h"
#include "support/SurveyFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QPushButton>
#include <cmath>
#include <cstdio>

namespace {

void settle() {
    TestSupport::waitFor([] { return false; }, 300);
}

// Both passes of a pair for the raw data view, to the hundredths the instrument delivers.
void storeReadings(Statement& insert, const MdFixture::Pair& p) {
    const auto mm = [](double v) { return std::round(v * 100) / 100; };
    for (size_t k = 0; k < p.depths.size(); ++k) {
        insert.exec({p.number0, p.time0, p.holedepth, p.depths[k], mm(p.x0[k]), mm(p.y0[k])});
        insert.exec(
            {p.number180, p.time180, p.holedepth, p.depths[k], mm(p.x180[k]), mm(p.y180[k])});
    }
}

// Twelve monthly surveys of a borehole that slides along a weak layer at about 12 m: the
// displacement grows with each survey above the layer and stays small below it.
void fill(Database& db) {
    Transaction tx(db);
    MdFixture::Writer writer(db);
    Statement readings(db);
    SurveyFixture::prepareInsert(readings);
    std::vector<double> depths;
    for (int k = 1; k <= 60; ++k)
        depths.push_back(0.5 * k);
    for (int s = 0; s < 12; ++s) {
        std::vector<double> subx, suby;
        for (const double d : depths) {
            const double slide = 0.6 * s / (1 + std::exp((d - 12) * 1.5));
            subx.push_back(slide * 0.08 + 0.02 * std::sin(d + s));
            suby.push_back(-slide * 0.05 + 0.015 * std::cos(d * 0.7 + s));
        }
        const QString time = QDateTime(QDate(2023, 1 + s, 8), QTime(9 + s % 3, 30), Qt::UTC)
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const MdFixture::Pair pair = MdFixture::pairOf(
            QStringLiteral("CX-3"), QStringLiteral("003012"), time, 30.0, depths, subx, suby);
        writer.store(pair);
        storeReadings(readings, pair);
    }
    writer.flush();
    tx.commit();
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
    {
        Database db;
        if (!db.open(dir.path())) {
            std::fprintf(stderr, "%s\n", qPrintable(db.errorText()));
            return 1;
        }
        fill(db);
    }
    SettingsFile settings(dir.file(QStringLiteral("系统配置.ini")));
    settings.writeString(ResultQuery::kHoleNamesSection, QStringLiteral("003012"),
                         QStringLiteral("CX-3"));
    settings.writeString(ResultQuery::kZeroSection, QStringLiteral("CX-3"),
                         QStringLiteral("2023-01-08 09:30:00"));

    ResultQueryWindow w(dir.path(), settings);
    w.show();
    settle();
    w.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("CX-3"));
    auto* end = w.findChild<QDateTimeEdit*>(QStringLiteral("DatePEnd"));
    end->setDateTime(end->dateTime().addDays(1));

    w.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    settle();
    w.grab().save(out + QStringLiteral("/query-results.png"));

    w.findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click();
    w.findChild<QCheckBox*>(QStringLiteral("reverseX11"))->click();
    settle();
    w.grab().save(out + QStringLiteral("/query-profile.png"));
    w.chartPicture().save(out + QStringLiteral("/query-chart-picture.png"));

    w.findChild<QPushButton*>(QStringLiteral("BitBtn4"))->click();
    settle();
    w.grab().save(out + QStringLiteral("/query-raw.png"));

    w.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    settle();
    w.grab().save(out + QStringLiteral("/query-relative-chart.png"));
    w.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    settle();
    w.grab().save(out + QStringLiteral("/query-relative-grid.png"));
    if (!dialogs.calls.isEmpty())
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(dialogs.calls.first().text));
    std::printf("pictures in %s\n", out.toLocal8Bit().constData());
    return 0;
}
