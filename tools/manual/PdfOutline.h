#pragma once
// Finishing touches QPdfWriter cannot make: bookmarks (the outline) and the document
// properties title, author, subject and dates, added as an incremental update at the
// end of the file; and the writer's own creation date replaced in place, so that the
// bytes depend on the given date only.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace PdfOutline {

struct Entry {
    QString title;
    int level = 1;  // 1 chapter, 2 section
    int page = 0;   // 0-based
    double top = 0; // distance from the page's top edge, in points
};

struct Properties {
    QString title, author, subject, keywords, creator;
    QDateTime date; // creation and modification
};

// The finished file, or an empty array when pdf is not laid out as QPdfWriter writes.
QByteArray finish(const QByteArray& pdf, const QList<Entry>& entries, const Properties& props,
                  double pageHeight);

} // namespace PdfOutline
