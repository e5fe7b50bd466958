#include "store/CorrectionStore.h"

#include "common/Clock.h"
#include "common/Text.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/Statement.h"
#include "store/StoreTime.h"
#include "store/Transaction.h"
#include "store/Values.h"

#include <cmath>

namespace {

const QString kColumns = QStringLiteral(
    "id,holename,number0,time0,axis,kind,constant_mm,stable_top,stable_bottom,made_at,made_by,"
    "note,in_force,replaces,off_at,off_by");

QString nowText() {
    return StoreTime::format(Clock::now());
}

double numberOf(const QVariant& v) {
    return NumericValue(v).value_or(0.0);
}

// A transaction of its own, or none inside the caller's: either way the steps of one call
// are kept together or not at all.
class Step {
public:
    explicit Step(Database& db) {
        if (!db.inTransaction())
            tx_.emplace(db);
    }
    void commit() {
        if (tx_)
            tx_->commit();
    }

private:
    std::optional<Transaction> tx_;
};

} // namespace

qint64 CorrectionStore::keep(const Correction& c) {
    Step tx(db_);
    const qint64 id = insertInForce(c, nowText());
    tx.commit();
    return id;
}

bool CorrectionStore::switchOff(qint64 id, const QString& by) {
    Step tx(db_);
    db_.ExecSQL1(QStringLiteral("update corrections set in_force=0,off_at=?,off_by=? where id=? "
                                "and in_force=1"),
                 {nowText(), by, id});
    const bool done = db_.rowsAffected() > 0;
    tx.commit();
    return done;
}

std::optional<qint64> CorrectionStore::replace(qint64 id, const Correction& c) {
    Step tx(db_);
    const std::vector<Correction> old =
        read(QStringLiteral("id=? and in_force=1"), QVariantList{id});
    if (old.empty() || !old.front().axisKnown)
        return std::nullopt;
    Correction next = old.front();
    next.constant = c.constant;
    next.stableRange = c.stableRange;
    next.note = c.note;
    next.madeBy = c.madeBy;
    // Keeping it switches the old one off and names it, as for any correction it follows.
    next.id = 0;
    const qint64 newId = insertInForce(next, nowText());
    tx.commit();
    return newId;
}

std::vector<Correction> CorrectionStore::list(const QString& hole) {
    return read(QStringLiteral("holename=?"), {hole});
}

std::vector<Correction> CorrectionStore::inForce(const QString& hole) {
    return read(QStringLiteral("holename=? and in_force=1"), {hole});
}

std::optional<Correction> CorrectionStore::find(qint64 id) {
    std::vector<Correction> found = read(QStringLiteral("id=?"), {id});
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

qint64 CorrectionStore::insertInForce(Correction c, const QString& now) {
    // A constant that is not a number would corrupt every view it is applied to.
    if (!std::isfinite(c.constant) || !std::isfinite(c.stableRange.top) ||
        !std::isfinite(c.stableRange.bottom))
        throw DbError(QStringLiteral("a correction needs finite numbers"));
    // Without them it would belong to no borehole's list and no survey.
    if (Text::isBlankText(c.holename) || Text::isBlankText(c.number0))
        throw DbError(QStringLiteral("a correction needs a borehole and a point number"));
    c.time0 = StoreTime::param(c.time0);
    // The hole is kept as given, the text its list is asked for with; the point number as the
    // relative view shows it, trimmed.
    c.number0 = Text::trimmed(c.number0);
    c.stableRange = c.stableRange.ordered();

    // A server lets two copies keep corrections at once: both would take the same next id,
    // and both would replace the same one in force. The second waits here for the first's
    // commit (an SQLite file already lets one writer in at a time).
    if (db_.isServer())
        db_.ExecSQL1(QStringLiteral("lock table corrections in share row exclusive mode"));

    // The one it follows: the same survey, axis and kind still in force.
    Statement current(db_);
    current.run(QStringLiteral("select id from corrections where holename=? and number0=? and "
                               "time0=? and axis=? and kind=? and in_force=1 order by id"),
                {c.holename, c.number0, c.time0, axisText(c.axis), c.kind});
    qint64 replaces = 0;
    std::vector<qint64> followed;
    while (current.next())
        followed.push_back(current.value(0).toLongLong());
    current.finish();
    for (const qint64 old : followed) {
        markOff(old, now, c.madeBy);
        replaces = old;
    }

    Statement next(db_);
    next.run(QStringLiteral("select max(id) from corrections"));
    const qint64 id = next.next() ? next.value(0).toLongLong() + 1 : 1;
    next.finish();

    db_.ExecSQL1(QStringLiteral("insert into corrections (") + kColumns +
                     QStringLiteral(") values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {id, c.holename, c.number0, c.time0, axisText(c.axis), c.kind, c.constant,
                  c.stableRange.top, c.stableRange.bottom, now, c.madeBy, c.note, 1,
                  replaces > 0 ? QVariant(replaces) : QVariant(), QVariant(), QVariant()});
    return id;
}

void CorrectionStore::markOff(qint64 id, const QString& now, const QString& by) {
    db_.ExecSQL1(QStringLiteral("update corrections set in_force=0,off_at=?,off_by=? where id=?"),
                 {now, by, id});
}

std::vector<Correction> CorrectionStore::read(const QString& where, const QVariantList& params) {
    std::vector<Correction> out;
    Statement st(db_);
    st.run(QStringLiteral("select ") + kColumns + QStringLiteral(" from corrections where ") +
               where + QStringLiteral(" order by id"),
           params);
    while (st.next()) {
        Correction c;
        c.id = st.value(0).toLongLong();
        c.holename = st.value(1).toString();
        c.number0 = st.value(2).toString();
        c.time0 = st.value(3).toString();
        c.axisKnown = axisFromText(st.value(4).toString(), &c.axis);
        c.kind = st.value(5).toString();
        c.constant = numberOf(st.value(6));
        c.stableRange = {numberOf(st.value(7)), numberOf(st.value(8))};
        c.madeAt = st.value(9).toString();
        c.madeBy = st.value(10).toString();
        c.note = st.value(11).toString();
        c.inForce = st.value(12).toLongLong() == 1;
        c.replaces = st.value(13).toLongLong();
        c.offAt = st.value(14).toString();
        c.offBy = st.value(15).toString();
        out.push_back(std::move(c));
    }
    return out;
}
