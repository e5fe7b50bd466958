// app-icons OUTDIR SIZE...: renders the application's SVG icon into
// OUTDIR/<n>x<n>/apps/instrument-download.png for each size, for desktops and
// software centres that look for bitmaps beside the scalable icon.
#include "app/AppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: app-icons OUTDIR SIZE...\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            AppIcon::icon().paint(&p, image.rect());
        }
        if (image.pixel(size / 4, size / 2) == 0 || !QDir().mkpath(folder) ||
            !image.save(folder + QStringLiteral("/instrument-download.png"))) {
            std::fprintf(stderr, "app-icons: cannot draw or write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    return 0;
}
