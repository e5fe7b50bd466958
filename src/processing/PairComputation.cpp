/*
 * Turns a 0°/180° survey pair into result rows and stores them in table md. readPass loads one
 * survey's unflagged readings sorted by depth. compute walks both passes together by depth key and
 * builds half-differences, half-sums and per-depth or running sums, deepest first. storeAll runs a
 * whole list of pairs inside one transaction, each pair under its own savepoint, and turns
 * database errors into RunFailure with the number of pairs kept.
 */
#include "processing/PairComputation.h"

#include "common/NumberText.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/RowReader.h"
#include "store/SkippingInsert.h"
#include "store/Statement.h"
#include "store/SurveyLock.h"
#include "store/Transaction.h"
#include "store/Values.h"

#include <charconv>
#include <cmath>

namespace {

// The number a written text stands for; "-0.00" is stored as 0.
QVariant written(float value, int decimals) {
    // Formatting and then parsing back makes the stored number equal the shown text; adding 0.0
    // turns -0.0 into +0.0, so -0.004 at two decimals becomes "-0.00", then -0.0, then 0.
    const QByteArray text = NumberText::fixed(double(value), decimals).toLatin1();
    double number = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), number);
    return number + 0.0;
}

} // namespace

namespace PairComputation {

long long depthKey(double depth) {
    // Rounding to the nearest thousandth lets 4.4999999 and 4.5 share the key 4500.
    return std::llround(depth * 1000.0);
}

Computed compute(const std::vector<Reading>& pass0, const std::vector<Reading>& pass180,
                 Mode mode) {
    Computed out;
    // Matched positions (index in pass0, index in pass180), shallowest first.
    std::vector<std::pair<size_t, size_t>> matched;
    size_t i = 0, j = 0;
    // Both passes ascend, so this is a merge: equal keys pair up, otherwise the side with the
    // smaller key steps on and counts one skip. With depths 0.5, 1.0, 1.5 against 0.5, 1.5, this
    // matches 0.5 and 1.5 and skips 1.0.
    while (i < pass0.size() && j < pass180.size()) {
        const long long a = depthKey(pass0[i].depth), b = depthKey(pass180[j].depth);
        if (a == b) {
            matched.emplace_back(i++, j++);
        } else {
            ++out.skippedDepths;
            (a < b ? i : j)++;
        }
    }
    // Readings left in either pass after the other runs out have no partner either.
    out.skippedDepths += int(pass0.size() - i + pass180.size() - j);

    out.rows.reserve(matched.size());
    float addx = 0, addy = 0;
    // Walking from the last match to the first gives rows deepest first, and the vertical running
    // sum starts at the bottom.
    for (size_t k = matched.size(); k-- > 0;) {
        const Reading& r0 = pass0[matched[k].first];
        const Reading& r180 = pass180[matched[k].second];
        ResultRow row;
        row.depth = float(r0.depth);
        row.subx = (r0.x - r180.x) / 2.0f;
        row.suby = (r0.y - r180.y) / 2.0f;
        row.sumx = (r0.x + r180.x) / 2.0f;
        row.sumy = (r0.y + r180.y) / 2.0f;
        // The deepest row (k = size-1) and every Profile row take their own half-difference.
        // Vertical rows above it add on, each sum rounded to float: half-differences 0.5 then 0.25
        // give addx 0.5 then 0.75.
        if (mode == Mode::Vertical && k + 1 < matched.size()) {
            addx = addx + row.subx;
            addy = addy + row.suby;
        } else {
            addx = row.subx;
            addy = row.suby;
        }
        row.addx = addx;
        row.addy = addy;
        out.rows.push_back(row);
    }
    return out;
}

std::vector<Reading> readPass(RowReader& rows, const QString& number, const QString& time) {
    // Ordering by deep gives the ascending order that compute's merge needs.
    rows.run(QStringLiteral("select deep,Xmm,Ymm from mb where sensorno=? and meatime=? and "
                            "(flag is null or flag='') order by deep"),
             {number, time});
    std::vector<Reading> out;
    while (rows.next()) {
        const std::optional<double> depth = rows.numeric(0);
        const std::optional<double> x = rows.numeric(1);
        const std::optional<double> y = rows.numeric(2);
        // A row with a non-numeric field is dropped here and is not counted in skippedDepths.
        if (depth && x && y)
            out.push_back({*depth, float(*x), float(*y)});
    }
    return out;
}

std::vector<Reading> readPass(Database& db, const QString& number, const QString& time) {
    RowReader rows(db);
    return readPass(rows, number, time);
}

std::vector<Outcome> storeAll(Database& db, const std::vector<Pair>& pairs, Mode mode) {
    std::vector<Outcome> out;
    Transaction tx(db);
    // Every survey of the run before the first is read, so that another copy computing any
    // of them waits for this commit and then replaces these results whole.
    std::vector<SurveyLock::Survey> surveys;
    // Two surveys per pair, the 0° one and the 180° one.
    surveys.reserve(2 * pairs.size());
    for (const Pair& pair : pairs) {
        surveys.push_back({pair.number0, pair.time0});
        surveys.push_back({pair.number180, pair.time180});
    }
    // The lock is taken before any reading, so the passes read below are the ones this run's
    // results come from.
    SurveyLock::hold(db, surveys);
    // Each statement is prepared once for the run and each pair's rows go in together: on a
    // server every statement is a round trip.
    RowReader passes(db), remove(db), savepoint(db), release(db);
    // The eight parameters check each of the pair's two surveys in both roles, so an earlier
    // result that paired either survey with a different partner is removed too.
    const QString removeSql =
        QStringLiteral("delete from md where (number0=? and time0=?) or (number0=? and time0=?) "
                       "or (number180=? and time180=?) or (number180=? and time180=?)");
    // The column order here must match the value order given to insert.add below.
    SkippingInsert insert(db, QStringLiteral("md"),
                          {"holename", "number0", "time0", "number180", "time180", "holedepth",
                           "depth", "subx", "suby", "addx", "addy", "sumx", "sumy"},
                          SkippingInsert::Presence::Unchecked);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair& pair = pairs[i];
        // A savepoint per pair lets a failure undo only this pair's delete and inserts.
        savepoint.execute(QStringLiteral("savepoint pair"));
        try {
            const Computed computed = compute(readPass(passes, pair.number0, pair.time0),
                                              readPass(passes, pair.number180, pair.time180), mode);
            remove.execute(removeSql, {pair.number0, pair.time0, pair.number180, pair.time180,
                                       pair.number0, pair.time0, pair.number180, pair.time180});
            // Hole depth and depth are written to one decimal, every displacement to two.
            const QVariant holeDepth = written(pair.holeDepth, 1);
            for (const ResultRow& r : computed.rows)
                insert.add({pair.holeName, pair.number0, pair.time0, pair.number180, pair.time180,
                            holeDepth, written(r.depth, 1), written(r.subx, 2), written(r.suby, 2),
                            written(r.addx, 2), written(r.addy, 2), written(r.sumx, 2),
                            written(r.sumy, 2)});
            // Flushing before the release means an insert error still lands in the catch while the
            // savepoint can undo it.
            insert.flush();
            release.execute(QStringLiteral("release pair"));
            out.push_back({int(computed.rows.size()), computed.skippedDepths});
        } catch (const DbError& e) {
            // Undo this pair only and keep the ones before it. Should SQLite have ended the
            // transaction on its own, or the commit of the ones before fail, none is kept.
            int stored = 0;
            // When SQLite has already ended the transaction, nothing is kept and stored stays 0.
            if (db.inTransaction()) {
                try {
                    Statement undo(db);
                    undo.run(QStringLiteral("rollback to pair"));
                    undo.run(QStringLiteral("release pair"));
                    // Committing here keeps pairs 0 to i-1. If that commit fails, RunFailure
                    // reports 0 stored with this pair's index.
                    tx.commit();
                    stored = int(i);
                } catch (const DbError& commit) {
                    throw RunFailure(commit.text(), 0, int(i));
                }
            }
            // A failing third pair (i = 2) whose earlier pairs commit gives RunFailure(text, 2,
            // 2).
            throw RunFailure(e.text(), stored, int(i));
        }
    }
    try {
        tx.commit();
    } catch (const DbError& e) {
        // Every pair was computed, but none is kept, so stored is 0 and the pair index is -1.
        throw RunFailure(e.text(), 0, -1);
    }
    return out;
}

Outcome store(Database& db, const Pair& pair, Mode mode) {
    // The one-pair list yields exactly one Outcome, so front() is that pair's.
    return storeAll(db, {pair}, mode).front();
}

} // namespace PairComputation
