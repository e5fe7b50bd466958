/*
 * Runs one statement against a SQLite file on a background thread that the constructor starts, and
 * hands its rows to next() as batches of COPY text. The batches pass through a deque guarded by
 * mutex_ and signalled on changed_. The reader builds a batch, then waits until fewer than kAhead
 * batches are queued before adding it, so reading stays at most one batch ahead of the consumer.
 * The destructor sets cancelled_ and joins the thread. A read failure is stored in error_, and
 * next() raises it only after every queued batch has been taken.
 */
#include "store/ImportBatches.h"

#include "store/Database.h"
#include "store/DbError.h"
#include "store/Postgres.h"
#include "store/RowReader.h"
#include "store/Statement.h"

#include <QLocale>
#include <algorithm>
#include <utility>

namespace {

// Batches read ahead of the one being stored.
constexpr std::size_t kAhead = 1;

// Key pieces compared as the stores compare identifiers: ASCII letters without case.
QString keyText(const RowReader& read, int column) {
    // The null key gets its own prefix byte, distinct from the one put before every text, so a
    // null never equals any text, the empty one included.
    if (read.isNull(column))
        return QStringLiteral("\x01");
    QString s = read.text(column);
    // Only A–Z are lowered, so "Ä" and "ä" stay different keys.
    for (QChar& c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return u'\x02' + s;
}

// A cell as a text for a typed parameter: a real in the shortest form that reads back as
// the same double, so that a bound compares equal to the stored value.
QVariant paramText(const RowReader& read, int column) {
    // Integers become decimal text, and reals use the shortest round-tripping form, so 0.1 gives
    // "0.1" rather than a 17-digit expansion.
    switch (read.kind(column)) {
    case RowReader::Kind::Null:
        return QVariant(QMetaType::fromType<QString>());
    case RowReader::Kind::Integer:
        return QString::number(read.integer(column));
    case RowReader::Kind::Real:
        return QString::number(read.number(column), 'g', QLocale::FloatingPointShortest);
    case RowReader::Kind::Text:
        break;
    }
    return QString::fromUtf8(read.utf8(column));
}

// The current row's first `width` columns in COPY's text format, without the line's end.
void appendCopyRow(QByteArray& out, const RowReader& read, int width) {
    // Each cell is written by its own stored kind, so one column may hold a number on one row and
    // text on another; texts are escaped and numbers written bare.
    for (int c = 0; c < width; ++c) {
        if (c > 0)
            out += '\t';
        switch (read.kind(c)) {
        case RowReader::Kind::Null:
            StorePostgres::appendCopyNull(out);
            break;
        case RowReader::Kind::Integer:
            out += QByteArray::number(read.integer(c));
            break;
        case RowReader::Kind::Real:
            out += QByteArray::number(read.number(c), 'g', QLocale::FloatingPointShortest);
            break;
        case RowReader::Kind::Text:
            StorePostgres::appendCopyText(out, read.utf8(c));
            break;
        }
    }
}

} // namespace

ImportBatches::ImportBatches(const QString& path, const QString& sql, Layout layout)
    : path_(path), sql_(sql), layout_(std::move(layout)), thread_([this] { read(); }) {}

ImportBatches::~ImportBatches() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::optional<ImportBatches::Batch> ImportBatches::next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty() || done_; });
    // With nothing queued and done_ set, the reader has ended: a stored error is thrown, otherwise
    // the end is reported as nullopt.
    if (ready_.empty()) {
        if (!error_.isEmpty())
            throw DbError(error_);
        return std::nullopt;
    }
    Batch batch = std::move(ready_.front());
    ready_.pop_front();
    // Wakes the reader, which waits for the queue to shrink below kAhead.
    changed_.notify_all();
    return batch;
}

void ImportBatches::read() {
    QString error;
    try {
        Database db;
        if (!db.openFile(path_))
            throw DbError(db.errorText());
        // The identity's order visits the pages of a table out of order; a cache as large as
        // such a file reads each page once.
        Statement(db).run(QStringLiteral("pragma cache_size=-262144"));
        RowReader read(db);
        read.run(sql_);
        // Pairs are used only when both survey columns are given; otherwise batches are cut by row
        // count alone.
        const bool pairs = layout_.number0 >= 0 && layout_.time0 >= 0;
        // A rows value of zero or less still gives one-row batches, so each pass takes at least
        // one row.
        const qint64 full = std::max<qint64>(1, layout_.rows);
        bool more = read.next();
        while (more) {
            Batch batch;
            if (pairs) {
                QString lastKey;
                int pair = -1;
                while (more) {
                    const QString key =
                        keyText(read, layout_.number0) + keyText(read, layout_.time0);
                    // Example: with full 3 and keys A,A,B,B,C, the rows go to pairs 0,0,1,1. C
                    // leads while rows is 4, so the batch ends with four rows, and C, still the
                    // current row, starts the next batch.
                    const bool leads = pair < 0 || key != lastKey;
                    if (leads) {
                        if (batch.rows >= full)
                            break;
                        ++pair;
                        lastKey = key;
                        batch.surveys.push_back(
                            {read.text(layout_.number0), read.text(layout_.time0)});
                    }
                    appendCopyRow(batch.text, read, layout_.width);
                    batch.text += '\t' + QByteArray::number(pair) + (leads ? "\tt\n" : "\tf\n");
                    ++batch.rows;
                    more = read.next();
                }
            } else {
                // first is taken from the row the batch starts on, before that row is copied.
                for (const int at : layout_.bounds)
                    batch.first << paramText(read, at);
                for (; more && batch.rows < full; ++batch.rows) {
                    appendCopyRow(batch.text, read, layout_.width);
                    batch.text += '\n';
                    // last is taken only when the batch reaches full rows; a shorter final batch
                    // leaves it empty.
                    if (batch.rows + 1 == full)
                        for (const int at : layout_.bounds)
                            batch.last << paramText(read, at);
                    more = read.next();
                }
            }
            std::unique_lock lock(mutex_);
            // Waits while kAhead batches are already queued; cancellation also wakes it, so the
            // destructor's join does not wait forever.
            changed_.wait(lock, [this] { return cancelled_ || ready_.size() < kAhead; });
            // A cancelled read drops the batch it has just built.
            if (cancelled_)
                break;
            ready_.push_back(std::move(batch));
            changed_.notify_all();
        }
    } catch (const DbError& e) {
        error = e.text();
        // An empty text would make next() report a normal end, so a fallback text is stored
        // instead.
        if (error.isEmpty())
            error = QStringLiteral("reading the file failed");
    }
    {
        std::lock_guard lock(mutex_);
        error_ = error;
        done_ = true;
    }
    changed_.notify_all();
}
