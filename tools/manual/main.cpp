// manual-pdf SOURCE.md OUTPUT.pdf SHOTDIR [SNAPSHOT-PROGRAM...]
//
// Renders the user manual, written as Markdown, into a PDF. Each snapshot program is
// run first with SHOTDIR as its argument to take fresh pictures of the real windows.
// A figure is a line of its own, "![caption](picture.png)": figures whose picture was
// not taken (a window that is not part of this build) are left out, and the others are
// numbered in order, so the text never refers to a missing figure by number.
//
// The PDF is paginated here rather than by QTextDocument::print: a body area above a
// footer band that holds the page number, a table of contents with page numbers, PDF
// bookmarks per chapter and section, table rows kept whole on one page, and figures
// shrunk rather than pushed to the next page when that would leave most of a page
// blank. Every date in it comes from SOURCE_DATE_EPOCH (else the source's time), and
// hashing is made deterministic, so two runs over the same input give the same bytes.
#include "PdfOutline.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHashSeed>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>
#include <cstdio>

namespace {
// Layout units are pixels at 96 dpi, as on screen; the painter scales them to the page.
constexpr double kPx = 96 / 25.4; // pixels per millimetre
constexpr double kMarginLeft = 20, kMarginTop = 18, kBodyWidthMm = 170, kBodyHeightMm = 255;
constexpr double kBodyWidth = kBodyWidthMm * kPx;
constexpr double kBodyHeight = kBodyHeightMm * kPx;
constexpr double kFooterBaselineMm = kMarginTop + kBodyHeightMm + 12; // page number's line
constexpr double kPageHeightPt = 841.89;
// A figure pushed to the next page may leave at most this share of a page blank; it is
// shrunk into the space instead.
constexpr double kMostBlank = 2.0 / 3.0;

const QString kTitle = QStringLiteral("仪器数据下载软件使用说明书");
const QString kAuthor = QStringLiteral("岩土工程监测仪器研发部");
const QString kTocHeading = QStringLiteral("目录");

void fail(const QString& text) {
    std::fprintf(stderr, "manual-pdf: %s\n", text.toUtf8().constData());
    std::exit(1);
}

QString firstFamily(std::initializer_list<const char*> names) {
    const QStringList families = QFontDatabase::families();
    for (const char* name : names)
        if (families.contains(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    return {};
}

void runSnapshots(const QStringList& programs, const QString& shotDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.insert("QT_HASH_SEED", "0");
    for (const QString& program : programs) {
        if (program.isEmpty())
            continue;
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(program, {shotDir});
        if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit ||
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

// A table of contents before the first chapter: a heading and one paragraph per
// chapter and section, "title<TAB>page", the page filled in after layout.
void insertContents(QTextDocument& doc, QList<QTextBlock>& entries) {
    QTextBlock firstChapter;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() == 1 && b.text().startsWith(u'第')) {
            firstChapter = b;
            break;
        }
    if (!firstChapter.isValid())
        return;
    QList<QPair<int, QString>> headings;
    for (QTextBlock b = firstChapter; b.isValid(); b = b.next())
        if (const int level = b.blockFormat().headingLevel(); level == 1 || level == 2)
            headings.append({level, b.text()});

    // New blocks after the end of the block before the chapter: the chapter keeps its
    // own format, with its page break.
    QTextCursor c(firstChapter.previous());
    c.movePosition(QTextCursor::EndOfBlock);
    QTextBlockFormat heading;
    heading.setHeadingLevel(1);
    heading.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    heading.setBottomMargin(12);
    QTextCharFormat headingChar;
    headingChar.setFontPointSize(18);
    headingChar.setFontWeight(QFont::Bold);
    c.insertBlock(heading, headingChar);
    c.insertText(kTocHeading, headingChar);
    for (const auto& [level, text] : headings) {
        QTextBlockFormat f;
        const double indent = level == 1 ? 0 : 24;
        f.setLeftMargin(indent);
        f.setTopMargin(level == 1 ? 6 : 1);
        // Measured from the margin: the page number ends at the text's right edge.
        f.setTabPositions({QTextOption::Tab(kBodyWidth - indent - 2, QTextOption::RightTab)});
        QTextCharFormat cf;
        cf.setFontWeight(level == 1 ? QFont::Bold : QFont::Normal);
        cf.setFontPointSize(level == 1 ? 11 : 10);
        c.insertBlock(f, cf);
        c.insertText(text + QStringLiteral("\t0"), cf);
        entries << c.block();
    }
}

QString tableTitle(QTextTable* table) {
    return table->cellAt(0, 0).firstCursorPosition().block().text().trimmed();
}

// The message table's caption column: as wide as the longest piece of a caption that
// may not break (a caption breaks only after a closing bracket), and a caption wider
// than that broken after its brackets, so that no caption breaks inside a word.
double fitCaptions(QTextTable* table, int column, const QFont& font) {
    const QFontMetricsF fm(font);
    QList<QStringList> pieces;
    double widest = 0;
    for (int r = 1; r < table->rows(); ++r) {
        const QTextTableCell cell = table->cellAt(r, column);
        QTextCursor c = cell.firstCursorPosition();
        c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        static const QRegularExpression afterBracket(QStringLiteral("(?<=[)）])"));
        pieces << c.selectedText().split(afterBracket, Qt::SkipEmptyParts);
        for (const QString& piece : pieces.last())
            widest = std::max(widest, fm.horizontalAdvance(piece));
    }
    for (int r = 1; r < table->rows(); ++r) {
        const QStringList& parts = pieces[r - 1];
        if (parts.size() < 2 || fm.horizontalAdvance(parts.join(QString())) <= widest)
            continue;
        const QTextTableCell cell = table->cellAt(r, column);
        QTextCursor c = cell.firstCursorPosition();
        c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        c.insertText(parts.join(QChar(QChar::LineSeparator)), c.charFormat());
    }
    return widest;
}

void styleTable(QTextTable* table, const QFont& font) {
    QTextTableFormat tf = table->format();
    tf.setBorder(0.6);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderBrush(QColor(90, 90, 90));
    tf.setCellSpacing(0);
    tf.setCellPadding(3);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    static const QHash<int, QList<double>> shares{
        {2, {22, 78}}, {3, {22, 26, 52}}, {4, {27, 21, 32, 20}}};
    QList<double> share = shares.value(table->columns());
    // The message table: the caption column just wide enough, the rest shared out.
    if (tableTitle(table) == QStringLiteral("提示信息") && table->columns() == 4) {
        const double needed = fitCaptions(table, 1, font) + 2 * 3 + 4;
        const double captionShare = std::ceil(needed / kBodyWidth * 1000) / 10;
        const double rest = 100 - captionShare;
        share = {rest * 0.40, captionShare, rest * 0.30, rest * 0.30};
    }
    QList<QTextLength> widths;
    for (double s : share)
        widths << QTextLength(QTextLength::PercentageLength, s);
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

void styleDocument(QTextDocument& doc, const QHash<QString, QSize>& sizes, const QString& mono) {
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
            bf.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            changed = true;
        }
        bool hasImage = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            cursor.setPosition(frag.position());
            cursor.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            const bool code = frag.charFormat().fontFixedPitch() ||
                              QFontInfo(frag.charFormat().font()).fixedPitch();
            if (code && !mono.isEmpty()) {
                // One embedded font family for code too, not a Latin-only fallback.
                QTextCharFormat cf;
                cf.setFontFamilies({mono});
                cursor.mergeCharFormat(cf);
            }
            if (!frag.charFormat().isImageFormat())
                continue;
            QTextImageFormat img = frag.charFormat().toImageFormat();
            const QSize natural = sizes.value(img.name());
            if (natural.isEmpty())
                continue;
            // Windows across the text width; dialogs at their size on screen.
            const double w = std::min<double>(kBodyWidth, natural.width());
            img.setWidth(w);
            img.setHeight(w * natural.height() / natural.width());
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
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            styleTable(table, doc.defaultFont());
}

QRectF blockRect(QTextDocument& doc, const QTextBlock& block) {
    return doc.documentLayout()->blockBoundingRect(block);
}

int pageOf(double y) {
    return int(std::floor(y / kBodyHeight));
}

// The vertical extent of a table row, from its cells' first lines to their last.
QPair<double, double> rowExtent(QTextDocument& doc, QTextTable* table, int row) {
    double top = 1e12, bottom = -1e12;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        top = std::min(top, blockRect(doc, cell.firstCursorPosition().block()).top());
        bottom = std::max(bottom, blockRect(doc, cell.lastCursorPosition().block()).bottom());
    }
    return {top, bottom};
}

// Moves the rows from `row` on into a new table that starts the next page, with a copy
// of the title row.
void splitTable(QTextDocument& doc, QTextTable* table, int row) {
    const int rows = table->rows(), columns = table->columns();
    QTextCursor c(&doc);
    c.setPosition(table->lastPosition() + 1);
    QTextTableFormat tf = table->format();
    tf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextTable* part = c.insertTable(rows - row + 1, columns, tf);
    auto copyRow = [&](int from, int to) {
        for (int col = 0; col < columns; ++col) {
            const QTextTableCell source = table->cellAt(from, col);
            QTextCursor selection(&doc);
            selection.setPosition(source.firstPosition());
            selection.setPosition(source.lastPosition(), QTextCursor::KeepAnchor);
            QTextTableCell target = part->cellAt(to, col);
            target.setFormat(source.format());
            target.firstCursorPosition().insertFragment(selection.selection());
        }
    };
    copyRow(0, 0);
    for (int r = row; r < rows; ++r)
        copyRow(r, r - row + 1);
    table->removeRows(row, rows - row);
}

// A table row that runs over a page's end starts the next page instead, in a table of
// its own with the title row again: the layout would split a row of several lines.
bool keepRowsWhole(QTextDocument& doc) {
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        for (int r = 2; r < table->rows(); ++r) {
            const auto [top, bottom] = rowExtent(doc, table, r);
            if (pageOf(top) != pageOf(bottom - 1)) {
                splitTable(doc, table, r);
                return true;
            }
        }
    }
    return false;
}

// A figure (picture and caption) that does not fit in what is left of its page starts
// the next page, unless that would leave more than kMostBlank of the page empty: then
// it is shrunk into the space left. The layout itself lets a picture run over the
// page's end.
bool fitFigures(QTextDocument& doc) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextFragment image;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                image = it.fragment();
        if (!image.isValid() || !block.next().isValid())
            continue;
        const QRectF picture = blockRect(doc, block);
        const QRectF caption = blockRect(doc, block.next());
        const int page = pageOf(picture.top());
        const double pageBottom = (page + 1) * kBodyHeight;
        if (caption.bottom() <= pageBottom && pageOf(caption.top()) == page)
            continue;
        if (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            continue; // already at the top of a page: as large as it may be
        const double left = pageBottom - picture.top();
        QTextImageFormat img = image.charFormat().toImageFormat();
        const double need = caption.bottom() - picture.top();
        QTextCursor c(&doc);
        if (left < kMostBlank * kBodyHeight || left < 0.5 * need) {
            QTextBlockFormat bf = block.blockFormat();
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.setPosition(block.position());
            c.setBlockFormat(bf);
            return true;
        }
        const double scale = (img.height() - (need - left) - 4) / img.height();
        img.setWidth(img.width() * scale);
        img.setHeight(img.height() * scale);
        c.setPosition(image.position());
        c.setPosition(image.position() + image.length(), QTextCursor::KeepAnchor);
        c.setCharFormat(img);
        return true;
    }
    return false;
}

QDateTime editionDate(const QString& source) {
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    if (ok)
        return QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC);
    return QFileInfo(source).lastModified().toUTC();
}
} // namespace

int main(int argc, char** argv) {
    // QHash order decides the order of the fonts in the file.
    QHashSeed::setDeterministicGlobalSeed();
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
    const QString family = firstFamily({"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC"});
    if (family.isEmpty())
        fail(QStringLiteral("no CJK font found (fonts-wqy-microhei or fonts-noto-cjk)"));
    const QString mono = firstFamily({"WenQuanYi Micro Hei Mono", "Noto Sans Mono CJK SC"});
    const QDateTime date = editionDate(source);

    QTextDocument doc;
    QFont font(family);
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    QHash<QString, QImage> images;
    QString text = prepareFigures(QString::fromUtf8(in.readAll()), shotDir, images);
    // The edition line under the title.
    text.replace(QStringLiteral("**仪器(改进型)数据下载软件 V1.3**"),
                 QStringLiteral("**仪器(改进型)数据下载软件 V1.3**\n\n%1　%2版")
                     .arg(kAuthor, date.toString(QStringLiteral("yyyy年M月d日"))));
    doc.setMarkdown(text);
    // After the text: setting it clears the document's resources.
    QHash<QString, QSize> sizes;
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        doc.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
        sizes.insert(it.key(), it.value().size());
    }
    styleDocument(doc, sizes, mono);
    QList<QTextBlock> contents;
    insertContents(doc, contents);
    doc.setPageSize(QSizeF(kBodyWidth, kBodyHeight));

    int passes = 0;
    while (passes < 200 && (fitFigures(doc) || keepRowsWhole(doc))) {
        // A change mid-document is laid out again only partly when pages are on:
        // everything after it would sit at wrong positions. Lay it all out anew.
        doc.markContentsDirty(0, doc.characterCount());
        ++passes;
    }
    // Page numbers into the contents, and the bookmarks.
    QList<PdfOutline::Entry> outline;
    {
        int next = 0;
        bool inChapters = false;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            const int level = b.blockFormat().headingLevel();
            if (level != 1 && level != 2)
                continue;
            const QRectF r = blockRect(doc, b);
            const int page = pageOf(r.top() + 1);
            const double top = (kMarginTop + (r.top() - page * kBodyHeight) / kPx) * 72 / 25.4;
            inChapters = inChapters || (level == 1 && b.text().startsWith(u'第'));
            // Before the chapters only the title and the contents are bookmarked.
            if (!inChapters && level != 1)
                continue;
            outline.append({b.text(), level, page, top});
            if (inChapters && next < contents.size()) {
                QTextCursor c(contents[next++]);
                c.movePosition(QTextCursor::EndOfBlock);
                c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
                c.insertText(QString::number(page + 1));
            }
        }
    }

    QByteArray pdfBytes;
    {
        QFile partial(output + QStringLiteral(".part"));
        QPdfWriter pdf(&partial);
        if (!partial.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write ") + partial.fileName());
        pdf.setTitle(kTitle);
        pdf.setCreator(QStringLiteral("仪器数据下载软件"));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        const double scale = 300.0 / 96;
        QPainter p(&pdf);
        QFont footer(family);
        footer.setPointSizeF(9);
        const int pages = doc.pageCount();
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                pdf.newPage();
            p.save();
            p.scale(scale, scale);
            p.translate(kMarginLeft * kPx, kMarginTop * kPx - page * kBodyHeight);
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.clip = QRectF(0, page * kBodyHeight, kBodyWidth, kBodyHeight);
            p.setClipRect(ctx.clip);
            doc.documentLayout()->draw(&p, ctx);
            p.restore();
            if (page > 0) {
                p.save();
                p.scale(scale, scale);
                p.setFont(footer);
                p.setPen(QColor(80, 80, 80));
                const QRectF band(kMarginLeft * kPx, (kFooterBaselineMm - 5) * kPx, kBodyWidth,
                                  7 * kPx);
                p.drawText(band, Qt::AlignHCenter | Qt::AlignBottom,
                           QStringLiteral("— %1 —").arg(page + 1));
                p.restore();
            }
        }
        p.end();
        partial.close();
        if (!partial.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read back ") + partial.fileName());
        pdfBytes = partial.readAll();
        if (qEnvironmentVariableIsSet("MANUAL_KEEP_RAW"))
            QFile::copy(partial.fileName(), output + ".raw");
        partial.remove();
    }
    const QByteArray finished =
        PdfOutline::finish(pdfBytes, outline,
                           {kTitle, kAuthor,
                            QStringLiteral("仪器(改进型)数据下载软件 V1.3 使用说明书，%1版")
                                .arg(date.toString(QStringLiteral("yyyy年M月d日"))),
                            QStringLiteral("综合测试仪;综合测斜仪;信号自动记录盒;测斜;数据下载"),
                            QStringLiteral("仪器数据下载软件"), date},
                           kPageHeightPt);
    if (finished.isEmpty())
        fail(QStringLiteral("the PDF writer's output has an unexpected layout"));
    QFile out(output + QStringLiteral(".part"));
    if (!out.open(QIODevice::WriteOnly) || out.write(finished) != finished.size() || !out.flush())
        fail(QStringLiteral("cannot write ") + out.fileName());
    out.close();
    QFile::remove(output);
    if (!QFile::rename(out.fileName(), output))
        fail(QStringLiteral("cannot write ") + output);
    return 0;
}
