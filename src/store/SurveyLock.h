#pragma once
// Holds surveys for the rest of a write transaction, so that two copies of the program never
// replace the results of the same survey at the same time:
//
//     Transaction tx(db);
//     SurveyLock::hold(db, {{number0, time0}, {number180, time180}});
//     ... delete the surveys' results, insert the new ones ...
//     tx.commit(); // lets the next copy go on
//
// An SQLite file takes one write transaction at a time ("begin immediate"), and the rows it
// reads are the last ones committed, so there the transaction is the lock and hold() does
// nothing. A server runs write transactions side by side, and in its default isolation a
// delete removes only the rows committed before it started: two copies replacing one pair's
// results would both delete the old rows and both insert, storing the pair twice, or half of
// each when their results differ. hold() takes a transaction-scoped advisory lock per survey,
// so the second copy begins its delete after the first committed and removes the first's
// rows. A unique index on md could only turn the doubling into a mixture of the two
// computations, and amendments may store rows that such an index would refuse.
//
// Readers need nothing: every statement sees one committed state, so a query finds either
// the old results or the new ones, whole.
#include <QString>
#include <vector>

class Database;

namespace SurveyLock {

struct Survey {
    QString number; // point number; letter case is ignored, as the store compares it
    QString time;   // as stored
};

// Waits until no other connection holds any of the surveys and holds them until the
// transaction ends. The locks are taken in one fixed order whatever the list's, so two runs
// of several pairs cannot wait for each other. Throws DbError.
void hold(Database& db, const std::vector<Survey>& surveys);

} // namespace SurveyLock
