/*
 * Adds an outline and document properties to a PDF as QPdfWriter wrote it, without moving any
 * existing byte. The writer's creation date is first overwritten in place with a date of the same
 * length. The last trailer then gives /Size, /Root, /Info and the previous xref offset, and the
 * catalog leads to the page objects through /Kids. An incremental update is appended after that:
 * the rewritten catalog and Info, an outline root numbered /Size, items numbered /Size+1+i, and a
 * new xref section and trailer that chain back through /Prev. Any missing piece yields an empty
 * array.
 */
#include "PdfOutline.h"

#include <QRegularExpression>

namespace PdfOutline {
namespace {

// Encodes text as a PDF hex string in UTF-16BE with a byte order mark, four hex digits per QChar,
// so "A" becomes <FEFF0041>.
QByteArray textString(const QString& text) {
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

// Gives the date as 17 bytes: "D:", 14 digits of UTC time, then "Z".
QByteArray pdfDate(const QDateTime& date) {
    return "D:" + date.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + 'Z';
}

// Converting as Latin-1 keeps one character per byte; the result is -1 when nothing matches, which
// the callers read as missing.
int captureInt(const QByteArray& text, const char* pattern) {
    const auto m =
        QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of object n between "n 0 obj" and "endobj".
QByteArray objectText(const QByteArray& pdf, int n) {
    // The leading newline stops "1 0 obj" from matching inside "11 0 obj".
    const QByteArray head = '\n' + QByteArray::number(n) + " 0 obj";
    const qsizetype at = pdf.indexOf(head);
    if (at < 0)
        return {};
    const qsizetype start = at + head.size();
    const qsizetype end = pdf.indexOf("endobj", start);
    return end < 0 ? QByteArray() : pdf.mid(start, end - start).trimmed();
}

} // namespace

QByteArray finish(const QByteArray& original, const QList<Entry>& entries, const Properties& props,
                  double pageHeight) {
    QByteArray pdf = original;
    // The writer's creation date, same length, so no offset moves.
    static const QRegularExpression created(QStringLiteral("/CreationDate \\(D:[0-9]{14}Z\\)"));
    const auto m = created.match(QString::fromLatin1(pdf));
    if (m.hasMatch())
        pdf.replace(m.capturedStart() + 15, 17, pdfDate(props.date));

    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startxrefAt < trailerAt)
        return {};
    const QByteArray trailer = pdf.mid(trailerAt, startxrefAt - trailerAt);
    const int size = captureInt(trailer, "/Size (\\d+)");
    const int root = captureInt(trailer, "/Root (\\d+) 0 R");
    const int info = captureInt(trailer, "/Info (\\d+) 0 R");
    // The number after "startxref" (9 characters) is the offset of the newest xref, which becomes
    // /Prev.
    const qint64 previous = pdf.mid(startxrefAt + 9).trimmed().split('\n').first().toLongLong();
    const QByteArray catalog = objectText(pdf, root);
    const int pagesObject = captureInt(catalog, "/Pages (\\d+) 0 R");
    // The catalog must end in ">>" because those two bytes are cut off to append new keys.
    if (size <= 0 || root < 0 || info < 0 || pagesObject < 0 || !catalog.endsWith(">>"))
        return {};
    const QByteArray pagesText = objectText(pdf, pagesObject);
    const qsizetype kidsAt = pagesText.indexOf("/Kids");
    QList<int> pages;
    if (kidsAt >= 0) {
        // The page references are taken in /Kids order, up to the first "]".
        const QByteArray kids =
            pagesText.mid(kidsAt + 5, pagesText.indexOf(']', kidsAt) - kidsAt - 5);
        static const QRegularExpression ref(QStringLiteral("(\\d+) 0 R"));
        auto it = ref.globalMatch(QString::fromLatin1(kids));
        while (it.hasNext())
            pages << it.next().captured(1).toInt();
    }
    if (pages.isEmpty())
        return {};

    // Object numbers: the outline root, then one per entry.
    const int outlineRoot = size;
    QList<int> parent(entries.size(), outlineRoot), prev(entries.size(), -1),
        next(entries.size(), -1), first(entries.size(), -1), last(entries.size(), -1),
        count(entries.size(), 0);
    int rootFirst = -1, rootLast = -1, rootCount = 0, lastChapter = -1;
    QList<int> lastChild(entries.size(), -1);
    // Tracing that example: item 21 becomes the first chapter; items 22 and 23 become its
    // children, with first 22, last 23 and count -2; item 24 follows 21 at the top, which gives
    // rootCount 2.
    for (int i = 0; i < entries.size(); ++i) {
        const int self = size + 1 + i;
        // A section that comes before any chapter becomes a top-level item.
        if (entries[i].level > 1 && lastChapter >= 0) {
            parent[i] = size + 1 + lastChapter;
            if (lastChild[lastChapter] >= 0) {
                prev[i] = size + 1 + lastChild[lastChapter];
                next[lastChild[lastChapter]] = self;
            } else {
                first[lastChapter] = self;
            }
            last[lastChapter] = self;
            lastChild[lastChapter] = i;
            // A negative /Count marks the item closed, hiding that many children.
            --count[lastChapter]; // closed: the chapter shows its sections when opened
        } else {
            if (rootLast >= 0) {
                prev[i] = rootLast;
                // rootLast holds an object number, so the entry's index is rootLast - size - 1.
                next[rootLast - size - 1] = self;
            } else {
                rootFirst = self;
            }
            rootLast = self;
            lastChapter = i;
            ++rootCount;
        }
    }

    QByteArray update = "\n";
    QList<QPair<int, qint64>> offsets;
    auto add = [&](int number, const QByteArray& body) {
        // Each offset is where the object's header will start; the leading newline of the update
        // keeps the first header on a line of its own.
        offsets.append({number, qint64(pdf.size() + update.size())});
        update += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    // The catalog keeps its number, so the new xref entry replaces the old one.
    add(root, catalog.left(catalog.size() - 2) + "/Outlines " + QByteArray::number(outlineRoot) +
                  " 0 R\n/PageMode /UseOutlines\n>>");
    add(info, "<<\n/Title " + textString(props.title) + "\n/Author " + textString(props.author) +
                  "\n/Subject " + textString(props.subject) + "\n/Keywords " +
                  textString(props.keywords) + "\n/Creator " + textString(props.creator) +
                  "\n/Producer " +
                  textString(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())) +
                  "\n/CreationDate (" + pdfDate(props.date) + ")\n/ModDate (" +
                  pdfDate(props.date) + ")\n>>");
    add(outlineRoot, "<< /Type /Outlines /First " + QByteArray::number(rootFirst) + " 0 R /Last " +
                         QByteArray::number(rootLast) + " 0 R /Count " +
                         QByteArray::number(rootCount) + " >>");
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // The page is clamped, so an index out of range points at the first or last page.
        const int page = pages.value(std::clamp(e.page, 0, int(pages.size()) - 1));
        QByteArray body = "<< /Title " + textString(e.title) + " /Parent " +
                          QByteArray::number(parent[i]) + " 0 R";
        if (prev[i] >= 0)
            body += " /Prev " + QByteArray::number(prev[i]) + " 0 R";
        if (next[i] >= 0)
            body += " /Next " + QByteArray::number(next[i]) + " 0 R";
        if (first[i] >= 0)
            body += " /First " + QByteArray::number(first[i]) + " 0 R /Last " +
                    QByteArray::number(last[i]) + " 0 R /Count " + QByteArray::number(count[i]);
        // /XYZ measures from the bottom of the page, so with pageHeight 841.89 and top 100 the
        // value is 741.9; a zoom of 0 keeps the viewer's zoom.
        body += " /Dest [" + QByteArray::number(page) + " 0 R /XYZ 0 " +
                QByteArray::number(pageHeight - e.top, 'f', 1) + " 0] >>";
        add(size + 1 + i, body);
    }
    // Sorting makes the one-entry subsections ascend by object number.
    std::sort(offsets.begin(), offsets.end());
    const qint64 xrefAt = pdf.size() + update.size();
    // Every xref entry is exactly 20 bytes: ten digits, a space, five digits, " n " or " f ", and
    // a newline.
    update += "xref\n0 1\n0000000000 65535 f \n";
    for (const auto& [number, offset] : offsets)
        update += QByteArray::number(number) + " 1\n" +
                  QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // /Prev chains back to the old xref, so readers still find all the unchanged objects.
    update += "trailer\n<< /Size " + QByteArray::number(size + 1 + entries.size()) + " /Root " +
              QByteArray::number(root) + " 0 R /Info " + QByteArray::number(info) + " 0 R /Prev " +
              QByteArray::number(previous) + " >>\nstartxref\n" + QByteArray::number(xrefAt) +
              "\n%%EOF\n";
    return pdf + update;
}

} // namespace PdfOutline
