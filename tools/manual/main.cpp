// manual-pdf SOURCE.md OUTPUT.pdf SHOTDIR [SNAPSHOT-PROGRAM...]
//
// Renders the user manual, written as Markdown, into a PDF. Each snapshot program is
// run first with SHOTDIR as its argument to take fresh pictures of the real windows.
// A figure is a line of its own, "![caption](picture.png)": figures whose picture was
// not taken (a window that is not part of this build) are left out, and the others are
// numbered in order, so the text never refers to a missing figure by number.
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cstdio>

namespace {
// Layout units are pixels at 96 dpi; an A4 page with these margins is about 640 wide.
constexpr int kMaxFigureWidth = 600;
constexpr int kMinFigureWidth = 400;
constexpr double kFigureScale = 0.62;

void fail(const QString& text) {
    std::fprintf(stderr, "manual-pdf: %s\n", text.toUtf8().constData());
    std::exit(1);
}

QString cjkFamily() {
    const QStringList families = QFontDatabase::families();
    for (const char* name : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC"})
        if (families.contains(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    return {};
}

void runSnapshots(const QStringList& programs, const QString& shotDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    for (const QString& program : programs) {
        if (program.isEmpty())
            continue;
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, {shotDir});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            fail(program + QStringLiteral(" did not take its pictures"));
    }
}

// Drops figures without a picture, numbers the rest and turns each caption into the
// paragraph under its picture.
QString prepareFigures(const QString& source, const QString& shotDir,
                       QHash<QString, QImage>& images) {
    static const QRegularExpression figure(QStringLiteral(R"(^!\[([^\]]*)\]\(([^)\s]+)\)\s*$)"));
    QStringList out;
    int number = 0;
    for (const QString& line : source.split(u'\n')) {
        const auto m = figure.match(line);
        if (!m.hasMatch()) {
            out << line;
            continue;
        }
        const QString file = m.captured(2);
        QImage image(shotDir + u'/' + file);
        if (image.isNull())
            continue;
        ++number;
        images.insert(file, image);
        // The alt text must not be empty: an image without one is dropped on import.
        const QString caption = QStringLiteral("图 %1  %2").arg(number).arg(m.captured(1));
        out << QStringLiteral("![%1](%2)").arg(caption, file) << QString() << caption << QString();
    }
    return out.join(u'\n');
}

void styleDocument(QTextDocument& doc, const QHash<QString, QSize>& sizes) {
    QTextCursor cursor(&doc);
    bool firstChapter = true;
    bool captionNext = false;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat bf = block.blockFormat();
        bool changed = false;
        if (bf.headingLevel() == 1) {
            if (!firstChapter)
                bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            firstChapter = false;
            bf.setBottomMargin(12);
            changed = true;
        } else if (bf.headingLevel() > 1) {
            bf.setTopMargin(10);
            bf.setBottomMargin(4);
            changed = true;
        }
        bool hasImage = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.charFormat().isImageFormat())
                continue;
            QTextImageFormat img = frag.charFormat().toImageFormat();
            const QSize natural = sizes.value(img.name());
            if (natural.isEmpty())
                continue;
            // Large windows shrink to the text width; small dialogs keep a readable size.
            const double w = std::min<double>(
                {double(kMaxFigureWidth), double(natural.width()),
                 std::max(natural.width() * kFigureScale, double(kMinFigureWidth))});
            img.setWidth(w);
            img.setHeight(w * natural.height() / natural.width());
            cursor.setPosition(frag.position());
            cursor.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(img);
            hasImage = true;
        }
        if (hasImage || captionNext) {
            bf.setAlignment(Qt::AlignHCenter);
            bf.setTopMargin(hasImage ? 8 : 0);
            bf.setBottomMargin(hasImage ? 2 : 10);
            changed = true;
            if (captionNext) {
                cursor.setPosition(block.position());
                cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
                QTextCharFormat cf;
                cf.setFontPointSize(9);
                cf.setFontWeight(QFont::Bold);
                cursor.mergeCharFormat(cf);
            }
        }
        captionNext = hasImage;
        if (changed) {
            cursor.setPosition(block.position());
            cursor.setBlockFormat(bf);
        }
    }
    // Tables: ruled cells across the text width, the title row shaded.
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        QTextTableFormat tf = table->format();
        tf.setBorder(0.6);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setBorderBrush(QColor(90, 90, 90));
        tf.setCellSpacing(0);
        tf.setCellPadding(3);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        // Shares of the width by column count; the message table has four columns, the
        // message itself the widest.
        static const QHash<int, QList<int>> shares{
            {2, {22, 78}}, {3, {22, 26, 52}}, {4, {34, 12, 27, 27}}};
        QList<QTextLength> widths;
        for (int share : shares.value(table->columns()))
            widths << QTextLength(QTextLength::PercentageLength, share);
        tf.setColumnWidthConstraints(widths);
        tf.setTopMargin(4);
        tf.setBottomMargin(8);
        tf.setHeaderRowCount(1); // the title row again on every page the table runs on
        table->setFormat(tf);
        for (int c = 0; c < table->columns(); ++c) {
            QTextTableCell cell = table->cellAt(0, c);
            QTextCharFormat cf = cell.format();
            cf.setBackground(QColor(225, 232, 242));
            cell.setFormat(cf);
        }
    }
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        fail(
            QStringLiteral("usage: manual-pdf SOURCE.md OUTPUT.pdf SHOTDIR [SNAPSHOT-PROGRAM...]"));
    const QString& source = args[1];
    const QString& output = args[2];
    const QString& shotDir = args[3];
    runSnapshots(args.mid(4), shotDir);

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + source);
    const QString family = cjkFamily();
    if (family.isEmpty())
        fail(QStringLiteral("no CJK font found (fonts-wqy-microhei or fonts-noto-cjk)"));

    QTextDocument doc;
    QFont font(family);
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    QHash<QString, QImage> images;
    doc.setMarkdown(prepareFigures(QString::fromUtf8(in.readAll()), shotDir, images));
    // After the text: setting it clears the document's resources.
    QHash<QString, QSize> sizes;
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        doc.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
        sizes.insert(it.key(), it.value().size());
    }
    styleDocument(doc, sizes);

    const QString partial = output + QStringLiteral(".part");
    {
        QPdfWriter pdf(partial);
        pdf.setTitle(QStringLiteral("仪器数据下载软件使用说明书"));
        pdf.setCreator(QStringLiteral("仪器数据下载软件"));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter));
        doc.print(&pdf);
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output))
        fail(QStringLiteral("cannot write ") + output);
    return 0;
}
