#pragma once
// The corrections table: every correction ever kept, in force or switched off. Rows are
// added and switched off, never deleted or rewritten otherwise, and md is never touched, so
// what was measured and what was corrected, when and by whom, can always be told apart.
//
// At most one correction of a kind is in force for a survey and axis: keeping a new one
// switches off the one it follows, so a view never takes a shift off twice.
#include "store/Correction.h"

#include <optional>
#include <vector>

class Database;

class CorrectionStore {
public:
    explicit CorrectionStore(Database& db) : db_(db) {}

    // Each call below is one transaction, or a part of the caller's when one is open.

    // Keeps the correction in force, made now (Clock::now()) by c.madeBy; its id, made_at,
    // in_force, replaces and off fields are the store's. A correction of the same survey, axis
    // and kind still in force is switched off and named in replaces. Returns the new id.
    // Throws DbError when the survey's time is not a date-time or a statement fails; then
    // nothing is written.
    qint64 keep(const Correction& c);

    // Switches a correction in force off, recording when and by whom; false when no
    // correction of that id is in force.
    bool switchOff(qint64 id, const QString& by);

    // Switches the correction off and keeps a new one for the same survey, axis and kind with
    // the constant, stable range, note and author of `c`; both or neither. Returns the new id,
    // or nullopt when no correction of that id is in force or its axis is not one this
    // program reads (nothing written).
    std::optional<qint64> replace(qint64 id, const Correction& c);

    // A hole's corrections, in force or not, in the order they were kept.
    std::vector<Correction> list(const QString& hole);
    // A hole's corrections in force, in the order they were kept.
    std::vector<Correction> inForce(const QString& hole);
    // One correction by id.
    std::optional<Correction> find(qint64 id);

private:
    qint64 insertInForce(Correction c, const QString& now);
    void markOff(qint64 id, const QString& now, const QString& by);
    std::vector<Correction> read(const QString& where, const QVariantList& params);

    Database& db_;
};
