/*
 * Implements the chart save and print steps on top of Dialogs and ErrorReport, so tests that
 * install scripted dialogs drive them too. save asks for a name, applies bmpName, and asks before
 * replacing a file. It then writes with Qt's BMP writer and reports either the failure or the
 * caller's success text. print draws the picture into a rectangle of the chosen printer's page.
 */
#include "ui/ChartSave.h"

#include "ui/Captions.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>

namespace ChartSave {

namespace {
const QString kSuffix = QStringLiteral(".bmp");
} // namespace

bool makeFolder(const QString& folder) {
    if (QDir().mkpath(folder))
        return true;
    ErrorReport::show(QStringLiteral("不能创建") + QDir::toNativeSeparators(folder));
    return false;
}

QString bmpName(const QString& chosen) {
    // For example "chart.BMP" is kept as it is, while "chart" becomes "chart.bmp" and "chart.png"
    // becomes "chart.png.bmp".
    return chosen.endsWith(kSuffix, Qt::CaseInsensitive) ? chosen : chosen + kSuffix;
}

bool save(const QImage& picture, const QString& startFolder, const QString& successText,
          const QString& successCaption) {
    const QString chosen = Dialogs::get().saveFile(QStringLiteral("保存图片"), startFolder,
                                                   QStringLiteral("位图文件 (*.bmp)"));
    if (chosen.isEmpty())
        return false;
    const QString name = bmpName(chosen);
    if (QFileInfo::exists(name) &&
        !Dialogs::get().ask(
            QStringLiteral("文件%1已经存在，要替换它吗？").arg(QDir::toNativeSeparators(name)),
            QStringLiteral("确认")))
        return false;
    if (!picture.save(name, "BMP")) {
        ErrorReport::show(QStringLiteral("不能创建") + QDir::toNativeSeparators(name));
        return false;
    }
    Dialogs::get().info(successText, successCaption);
    return true;
}

void print(const QImage& picture) {
    const QString noPrinter = QStringLiteral("没有可供使用的打印机");
    const QString caption = Caption::kNotice;
    try {
        QPrinter printer(QPrinter::HighResolution);
        if (!Dialogs::get().printerSetup(printer))
            return;
        QPainter painter;
        if (!printer.isValid() || !painter.begin(&printer)) {
            Dialogs::get().info(noPrinter, caption);
            return;
        }
        const int pw = printer.width(), ph = printer.height();
        // With a page 1200 wide and 1800 high the target runs from (100, 150) to (1099, 899): a
        // twelfth in from the left, top and right, and down to the middle of the page. drawImage
        // stretches the picture to fill it.
        const QRect target(QPoint(pw / 12, ph / 12), QPoint(pw - pw / 12 - 1, ph / 2 - 1));
        painter.drawImage(target, picture);
        if (!painter.end())
            Dialogs::get().info(noPrinter, caption);
    } catch (const std::exception&) {
        Dialogs::get().info(noPrinter, caption);
    }
}

} // namespace ChartSave
