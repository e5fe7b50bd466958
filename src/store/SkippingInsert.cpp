#include "store/SkippingInsert.h"

#include "store/Database.h"
#include "store/DbError.h"
#include "store/RowReader.h"
#include "store/Statement.h"

#include <algorithm>

namespace {

// Rows per statement: enough to spend the time storing rather than in round trips, few
// enough to stay well inside either store's limit on values per statement.
constexpr int kBatchValues = 2000;

} // namespace

SkippingInsert::SkippingInsert(Database& db, const QString& table, const QStringList& columns,
                               Presence presence)
    : db_(db), table_(table), columns_(columns), presence_(presence) {
    if (columns_.isEmpty())
        throw DbError(QStringLiteral("no columns to insert"));
    batchRows_ = std::max(1, kBatchValues / int(columns_.size()));
    for (int i = 0; i < columns_.size(); ++i)
        placeholders_ << QStringLiteral("?");
    if (db_.isServer()) {
        // A server types the values of a several-row list from the values alone, which are
        // untyped parameters; naming each column's type lets it convert them as for one row.
        Statement types(db_);
        types.run(QStringLiteral("select attname, format_type(atttypid, atttypmod) from "
                                 "pg_attribute where attrelid=to_regclass(?) and attnum>0 and "
                                 "not attisdropped"),
                  {table_});
        while (types.next()) {
            const QString name = types.value(0).toString();
            for (int k = 0; k < columns_.size(); ++k)
                if (columns_[k].compare(name, Qt::CaseInsensitive) == 0)
                    placeholders_[k] = QStringLiteral("?::") + types.value(1).toString();
        }
    }
}

SkippingInsert::~SkippingInsert() = default;

QString SkippingInsert::statementFor(int rows) const {
    const QString one = u'(' + placeholders_.join(u',') + u')';
    QStringList all;
    all.reserve(rows);
    for (int r = 0; r < rows; ++r)
        all << one;
    if (presence_ == Presence::WholeRow)
        return QStringLiteral("insert into %1(%2) select * from (values%3) as given except "
                              "select %2 from %1")
            .arg(table_, columns_.join(u','), all.join(u','));
    return QStringLiteral("insert into %1(%2) values%3%4")
        .arg(table_, columns_.join(u','), all.join(u','),
             presence_ == Presence::Unchecked ? QString()
                                              : QStringLiteral(" on conflict do nothing"));
}

void SkippingInsert::add(const QVariantList& row) {
    if (row.size() != columns_.size())
        throw DbError(QStringLiteral("Parameter count mismatch"));
    pending_ += row;
    ++pendingRows_;
    if (pendingRows_ == batchRows_)
        send(batchRows_);
}

void SkippingInsert::flush() {
    if (pendingRows_ > 0)
        send(pendingRows_);
}

// A full batch goes through a statement prepared once; the last, shorter one through its own.
void SkippingInsert::send(int rows) {
    if (rows == batchRows_ && fullSql_.isEmpty())
        fullSql_ = statementFor(batchRows_);
    std::unique_ptr<RowReader>& reader = rows == batchRows_ ? full_ : rest_;
    if (!reader)
        reader = std::make_unique<RowReader>(db_);
    reader->execute(rows == batchRows_ ? fullSql_ : statementFor(rows), pending_);
    inserted_ += reader->changes();
    given_ += rows;
    pending_.clear();
    pendingRows_ = 0;
}
