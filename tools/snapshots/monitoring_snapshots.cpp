// ui-snapshots-monitoring OUTDIR: pictures of the borehole monitoring window on fourteen
// surveys of a 30 m borehole taken at uneven intervals, sliding along a weak layer at about
// 12 m, with warning levels set: the summary with its marks, the displacement-time chart,
// the cumulative and incremental profiles, and the monitoring report as a PDF
// (monitoring-report.pdf); the checksum page, the bias-shift estimate of the last survey, whose
// 0° pass read high, and the summary with that correction applied.
#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "monitoring/MonitoringWindow.h"
#include "monitoring/WarningLevels.h"
#include "store/Database.h"
#include "store/Transaction.h"
#include "support/MdFixture.h"
#include "support/TestSupport.h"
#include "ui/DesktopOpener.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>
#include <cstdio>

namespace {

void settle() {
    TestSupport::waitFor([] { return false; }, 300);
}

void fill(Database& db) {
    Transaction tx(db);
    MdFixture::Writer writer(db);
    std::vector<double> depths;
    for (int k = 1; k <= 60; ++k)
        depths.push_back(0.5 * k);
    // Days after the first survey: weekly at first, then closer as the slide speeds up.
    const int days[] = {0, 7, 14, 21, 35, 49, 56, 60, 63, 65, 67, 68, 69, 70};
    int s = 0;
    for (const int day : days) {
        std::vector<double> subx, suby;
        const double slide = 0.004 * day * day;
        for (const double d : depths) {
            // Most of the movement within a metre or two of the layer, a little creep above.
            const double shear = slide * (std::exp(-(d - 12) * (d - 12)) + 0.02 * (d < 12));
            subx.push_back(shear * 0.5 + 0.02 * std::sin(d + s));
            suby.push_back(shear * 0.3 + 0.015 * std::cos(d * 0.7 + s));
        }
        const QDateTime t =
            QDateTime(QDate(2023, 3, 1), QTime(9, 0), Qt::UTC).addDays(day).addSecs(1800 * (s % 5));
        MdFixture::Pair pair = MdFixture::pairOf(QStringLiteral("CX-3"), QStringLiteral("003012"),
                                                 t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                                 30.0, depths, subx, suby);
        // The last survey's probe read its 0° pass 0.06 mm high: its checksum moves and its
        // X profile leans by 0.03 mm per reading.
        if (day == days[std::size(days) - 1])
            for (double& v : pair.x0)
                v += 0.06;
        writer.store(pair);
        ++s;
    }
    writer.flush();
    tx.commit();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(out);
    TestSupport::ProgramDir dir;
    ScriptedDialogs dialogs;
    DesktopOpener::install([](const QString&) { return true; });
    Clock::install([] { return QDateTime(QDate(2023, 5, 12), QTime(16, 0)); });
    {
        Database db;
        if (!db.open(dir.path())) {
            std::fprintf(stderr, "%s\n", qPrintable(db.errorText()));
            return 1;
        }
        fill(db);
    }
    SettingsFile settings(dir.file(QStringLiteral("系统配置.ini")));
    settings.writeString(QStringLiteral("开启参数"), QStringLiteral("仪器类型"),
                         QStringLiteral("QLTV-5200综合测斜仪"));
    settings.writeString(QStringLiteral("监测报告"), QStringLiteral("工程名称"),
                         QStringLiteral("滨江大道基坑支护工程"));
    settings.writeString(QStringLiteral("监测报告"), QStringLiteral("监测单位"),
                         QStringLiteral("华东岩土监测有限公司"));
    settings.writeString(Monitoring::kDisplacementWarningSection, QStringLiteral("CX-3"),
                         QStringLiteral("10"));
    settings.writeString(Monitoring::kDisplacementAlarmSection, QStringLiteral("CX-3"),
                         QStringLiteral("15"));
    settings.writeString(Monitoring::kRateWarningSection, QStringLiteral("CX-3"),
                         QStringLiteral("0.5"));

    MonitoringWindow w(dir.path(), settings, QStringLiteral("CX-3"),
                       QDateTime(QDate(2023, 2, 28), QTime(0, 0), Qt::UTC),
                       QDateTime(QDate(2023, 5, 12), QTime(0, 0), Qt::UTC));
    w.show();
    settle();
    w.grab().save(out + QStringLiteral("/monitoring-summary.png"));

    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("pages"));
    auto* depths = w.findChild<QListWidget*>(QStringLiteral("depthList"));
    depths->item(21)->setCheckState(Qt::Checked); // 11.0 m
    depths->item(29)->setCheckState(Qt::Checked); // 15.0 m
    const auto page = [&](const char* name) {
        pages->setCurrentWidget(pages->findChild<QWidget*>(QLatin1String(name)));
        settle();
    };
    page("timePage");
    w.grab().save(out + QStringLiteral("/monitoring-time.png"));
    page("profilePage");
    w.grab().save(out + QStringLiteral("/monitoring-profiles.png"));
    page("checksumPage");
    w.grab().save(out + QStringLiteral("/monitoring-checksums.png"));
    page("biasPage");
    w.findChild<QLineEdit*>(QStringLiteral("correctionNoteEdit"))
        ->setText(QStringLiteral("校验和偏大，孔底 24～30 m 稳定"));
    w.grab().save(out + QStringLiteral("/monitoring-bias.png"));
    w.findChild<QPushButton*>(QStringLiteral("keepCorrectionButton"))->click();
    w.findChild<QCheckBox*>(QStringLiteral("applyCorrectionsBox"))->setChecked(true);
    page("profilePage");
    w.grab().save(out + QStringLiteral("/monitoring-profiles-corrected.png"));
    pages->setCurrentIndex(0);
    settle();
    w.grab().save(out + QStringLiteral("/monitoring-summary-corrected.png"));

    page("reportPage");
    w.findChild<QPlainTextEdit*>(QStringLiteral("notesEdit"))
        ->setPlainText(QStringLiteral("12 m 附近的软弱层位移明显加快，已超过报警值。\n"
                                      "建议加密观测至每天一次，并通知设计单位。"));
    settle();
    w.grab().save(out + QStringLiteral("/monitoring-report-page.png"));
    dialogs.saveAs(out + QStringLiteral("/monitoring-report.pdf"));
    w.findChild<QPushButton*>(QStringLiteral("reportButton"))->click();

    if (!dialogs.calls.isEmpty() && dialogs.calls.last().kind == QStringLiteral("message"))
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(dialogs.calls.last().text));
    std::printf("pictures in %s\n", out.toLocal8Bit().constData());
    return 0;
}
