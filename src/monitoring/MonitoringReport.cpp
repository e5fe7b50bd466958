/*
 * Writes the monitoring report as an A4 PDF at 150 dpi by running the same layout twice. The first
 * pass has no painter and only advances the page counter. The second pass paints, and can
 * therefore print each page's number together with the total. Layout tracks the page and the
 * vertical position y_, and breaks to a new page when content would pass bottom_, the space left
 * above the page number. layOut feeds it the header, the three charts, the summary table and the
 * text sections in a fixed order. Both passes must make identical calls, or the printed total will
 * not match.
 */
#include "monitoring/MonitoringReport.h"

#include "monitoring/ChartFrame.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>

namespace Monitoring {

namespace {

// All Layout positions and sizes are pixels at this resolution.
constexpr int kDpi = 150;
constexpr double kMarginMm = 15;

// Takes the face of the chart font and sets a fractional point size, such as 6.5 for tables.
QFont reportFont(double points, bool bold = false) {
    QFont f = chartFont(12, bold);
    f.setPointSizeF(points);
    return f;
}

// Lays the report out from top to bottom, page after page. Run once without a painter to
// count the pages, then again to draw them with their numbers.
class Layout {
public:
    // The paint rectangle already excludes the 15 mm margins. As an estimate, A4 at 150 dpi leaves
    // about 1063 by 1577 px. bottom_ keeps two footer-font line heights free for the page number.
    // Metrics are taken against the writer so they match the PDF device.
    Layout(QPdfWriter& writer, QPainter* painter, int pages)
        : writer_(writer), p_(painter), pages_(pages) {
        const QRect r = writer.pageLayout().paintRectPixels(kDpi);
        width_ = r.width();
        // The page number sits below the last line of text.
        bottom_ = r.height() - 2.0 * QFontMetricsF(reportFont(9), &writer).height();
        pageHeight_ = r.height();
    }
    int page() const { return page_; }
    double width() const { return width_; }

    // The counting pass has no painter and draws nothing; page numbers are drawn only in the
    // painting pass.
    void finishPage() {
        if (!p_)
            return;
        p_->setFont(reportFont(9));
        p_->setPen(Qt::black);
        p_->drawText(QRectF(0, bottom_, width_, pageHeight_ - bottom_),
                     Qt::AlignHCenter | Qt::AlignBottom, pageNumberText(page_, pages_));
    }
    // The number of the page being left is drawn first. A PDF page is added only when painting;
    // the counting pass only increments page_.
    void newPage() {
        finishPage();
        if (p_)
            writer_.newPage();
        ++page_;
        y_ = 0;
    }
    // Never breaks at the top of a page (y_ == 0). An item taller than a page is placed there and
    // runs over, instead of producing endless empty pages.
    void ensure(double height) {
        if (y_ > 0 && y_ + height > bottom_)
            newPage();
    }
    void space(double h) { y_ += h; }

    // A paragraph wrapped to the page width, broken across pages between lines.
    void text(const QString& s, const QFont& font, Qt::Alignment align = Qt::AlignLeft,
              double indent = 0) {
        // An empty paragraph is laid out as a single space so it still takes one line of height;
        // blank lines in the notes rely on this.
        QTextLayout layout(s.isEmpty() ? QStringLiteral(" ") : s, font, &writer_);
        QTextOption option(align);
        // Breaking anywhere lets Chinese text without spaces, and long unbroken tokens, wrap at
        // the page width.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width_ - indent);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            ensure(line.height());
            if (p_) {
                p_->setPen(Qt::black);
                // Lines are laid out from y = 0. Subtracting line.y() places each line at the
                // current y_, so a page break between lines moves only the remaining lines.
                line.draw(p_, QPointF(indent, y_ - line.y()));
            }
            y_ += line.height();
        }
    }

    // A picture at the page width, whole on one page, together with the heading given.
    void image(const QImage& img, const QString& heading, const QFont& headingFont) {
        // The image is scaled to the page width, keeping its aspect ratio. For example, a 940×540
        // chart at 1063 px wide becomes about 611 px high. If the image and its heading would
        // exceed the usable page height, it is shrunk to fit and centred. A null image takes no
        // height and skips the scaling by its size.
        double w = width_;
        double h = img.isNull() ? 0 : w * img.height() / img.width();
        const double headingHeight = lineHeight(headingFont) * 1.2;
        if (h + headingHeight > bottom_) {
            h = bottom_ - headingHeight;
            w = h * img.width() / img.height();
        }
        // The heading and the image are kept together, so a heading never ends a page on its own.
        ensure(headingHeight + h);
        text(heading, headingFont);
        if (img.isNull())
            return;
        if (p_)
            p_->drawImage(QRectF((width_ - w) / 2, y_, w, h), img);
        y_ += h;
    }

    // A table with its title row repeated on every page; marked cells are filled yellow
    // (warning) or red (alarm).
    void table(const QStringList& titles, const QList<QStringList>& rows,
               const QList<QList<Mark>>& marks) {
        // Column widths come from the longest cell, at least the width of "-000.00", plus one
        // average character. They are then scaled proportionally so they sum to the page width,
        // which can narrow or widen every column.
        if (titles.isEmpty())
            return;
        const QFont font = reportFont(6.5);
        const QFontMetricsF fm(font, &writer_);
        // Widths by the longest text of each column, scaled to the page.
        std::vector<double> widths(size_t(titles.size()), 0);
        for (qsizetype c = 0; c < titles.size(); ++c) {
            double w = fm.horizontalAdvance(QStringLiteral("-000.00"));
            for (const QStringList& r : rows)
                if (c < r.size())
                    w = std::max(w, fm.horizontalAdvance(r[c]));
            widths[size_t(c)] = w + fm.averageCharWidth();
        }
        double total = 0;
        for (double w : widths)
            total += w;
        for (double& w : widths)
            w *= width_ / total;
        const double rowHeight = fm.height() * 1.4;
        // Titles wrap within their column less 4 px of padding. The title row takes the tallest
        // wrapped title plus 0.4 line, and is never shorter than a data row.
        double titleHeight = rowHeight;
        for (qsizetype c = 0; c < titles.size(); ++c)
            titleHeight = std::max(titleHeight,
                                   fm.boundingRect(QRectF(0, 0, widths[size_t(c)] - 4, 1000),
                                                   Qt::TextWordWrap | Qt::AlignHCenter, titles[c])
                                           .height() +
                                       fm.height() * 0.4);

        // Paints nothing in the counting pass, but the caller still advances y_, so both passes
        // break pages at the same rows. Marks apply only to data rows; the title row is passed no
        // marks.
        const auto drawRow = [&](const QStringList& cells, const QList<Mark>* rowMarks,
                                 double height, bool title) {
            if (!p_)
                return;
            p_->setFont(font);
            double x = 0;
            for (qsizetype c = 0; c < titles.size(); ++c) {
                const QRectF cell(x, y_, widths[size_t(c)], height);
                QColor fill = title ? QColor(230, 230, 230) : QColor(Qt::white);
                const Mark m = rowMarks && c < rowMarks->size() ? rowMarks->at(c) : Mark::None;
                if (m == Mark::Warning)
                    fill = QColor(255, 230, 80);
                else if (m == Mark::Alarm)
                    fill = QColor(255, 110, 110);
                p_->fillRect(cell, fill);
                p_->setPen(QPen(Qt::gray, 0));
                p_->drawRect(cell);
                p_->setPen(Qt::black);
                p_->drawText(cell.adjusted(2, 0, -2, 0),
                             Qt::AlignCenter | (title ? Qt::TextWordWrap : 0),
                             c < cells.size() ? cells[c] : QString());
                x += widths[size_t(c)];
            }
        };
        // The title row is kept together with at least one data row.
        ensure(titleHeight + rowHeight);
        drawRow(titles, nullptr, titleHeight, true);
        y_ += titleHeight;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            // When a row would pass bottom_, a new page starts and the title row is repeated above
            // the remaining rows.
            if (y_ + rowHeight > bottom_) {
                newPage();
                drawRow(titles, nullptr, titleHeight, true);
                y_ += titleHeight;
            }
            // A row without an entry in marks is drawn unmarked.
            drawRow(rows[r], r < marks.size() ? &marks[r] : nullptr, rowHeight, false);
            y_ += rowHeight;
        }
    }

    double lineHeight(const QFont& f) const { return QFontMetricsF(f, &writer_).height(); }

private:
    QPdfWriter& writer_;
    QPainter* p_;
    int pages_;
    int page_ = 1;
    double y_ = 0;
    double width_ = 0, bottom_ = 0, pageHeight_ = 0;
};

// The text sections each reserve a few body lines before their heading: six for the table, three
// for the others. This keeps a heading from being stranded at the foot of a page.
void layOut(Layout& l, const ReportContent& c) {
    const QFont title = reportFont(18, true);
    const QFont heading = reportFont(12, true);
    const QFont body = reportFont(10);
    const double gap = l.lineHeight(body);

    l.text(QStringLiteral("测孔监测报告"), title, Qt::AlignHCenter);
    l.space(gap);
    const std::pair<QString, QString> header[] = {
        {QStringLiteral("工程名称"), c.project},
        {QStringLiteral("监测单位"), c.company},
        {QStringLiteral("测孔名称"), c.hole},
        {QStringLiteral("孔深(m)"), c.holeDepth},
        {QStringLiteral("仪器"), c.instrument},
        {QStringLiteral("参考测量"), c.reference},
        {QStringLiteral("监测时段"), c.period},
        {QStringLiteral("报告日期"), c.date.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("预警值"), c.levels}};
    for (const auto& [name, value] : header)
        l.text(name + QStringLiteral("：") + value, body);
    l.space(gap);

    l.image(c.profile, QStringLiteral("一、相对累计位移剖面"), heading);
    l.space(gap);
    l.image(c.timeChart, QStringLiteral("二、位移—时间曲线"), heading);
    l.space(gap);
    l.image(c.incremental, QStringLiteral("三、增量位移剖面"), heading);
    l.space(gap);
    l.ensure(6 * gap);
    l.text(QStringLiteral("四、各次测量汇总"), heading);
    l.table(c.tableTitles, c.tableRows, c.tableMarks);
    l.space(gap);
    l.ensure(3 * gap);
    l.text(QStringLiteral("五、超过预警值的测量"), heading);
    // An empty exceedance list prints an explicit "none" line rather than leaving the section
    // blank.
    if (c.exceedances.isEmpty())
        l.text(QStringLiteral("无"), body);
    for (const QString& e : c.exceedances)
        l.text(e, body);
    l.space(gap);
    l.ensure(3 * gap);
    l.text(QStringLiteral("六、修正"), heading);
    // Three cases: corrections not applied; applied but none in force over the period; or one line
    // per applied correction.
    if (!c.correctionsApplied)
        l.text(QStringLiteral("未应用修正，各值为实测值。"), body);
    else if (c.corrections.isEmpty())
        l.text(QStringLiteral("已应用修正，本时段没有生效的修正。"), body);
    for (const QString& line : c.corrections)
        l.text(line, body);
    l.space(gap);
    l.ensure(3 * gap);
    l.text(QStringLiteral("七、备注"), heading);
    // Each line of the notes becomes its own paragraph. Empty lines keep their height through the
    // single-space substitution in text.
    const QStringList paragraphs = c.notes.split(u'\n');
    for (const QString& paragraph : paragraphs)
        l.text(paragraph, body);
    // Only newPage draws a page number, so the last page needs its number drawn here.
    l.finishPage();
}

} // namespace

QString pageNumberText(int page, int pages) {
    return QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pages);
}

// The probe opens the path for writing and closes it at the end of the block. An uncreatable path
// is therefore reported with the system's reason before any layout or drawing.
bool writeReport(const ReportContent& content, const QString& path, QString* error) {
    // A file that cannot be created is found before anything is drawn.
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = probe.errorString();
            return false;
        }
    }
    QPdfWriter writer(path);
    writer.setResolution(kDpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
    writer.setTitle(QStringLiteral("测孔监测报告 ") + content.hole);
    writer.setCreator(QStringLiteral("仪器(改进型)数据下载软件"));

    // The counting pass uses the same writer with no painter, so it adds no pages; its final page
    // number is the total.
    int pages = 0;
    {
        Layout count(writer, nullptr, 0);
        layOut(count, content);
        pages = count.page();
    }
    QPainter painter;
    // A painter that fails to start, or a failure on finishing, returns false with error emptied.
    // The caller then shows only the path.
    if (!painter.begin(&writer)) {
        if (error)
            error->clear();
        return false;
    }
    Layout draw(writer, &painter, pages);
    layOut(draw, content);
    // A file left with zero bytes counts as a failed write even when painting reported success.
    if (!painter.end() || QFileInfo(path).size() == 0) {
        if (error)
            error->clear();
        return false;
    }
    return true;
}

} // namespace Monitoring
