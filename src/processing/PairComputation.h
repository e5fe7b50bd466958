#pragma once
// Turning a pair of surveys (the 0° pass and the pass with the probe turned by 180°) into the
// result rows of table md, one per depth that both passes hold.
//
// The arithmetic is single precision throughout, and every value is rounded to single before
// it is used further, so the results match what earlier installations stored. The passes are
// matched by depth (to 0.001 m), not by position: a depth that only one pass holds gives no
// row and is counted, so that a skipped reading cannot shift every deeper pairing.
#include "store/DbError.h"

#include <QString>
#include <vector>

class Database;
class RowReader;

namespace PairComputation {

enum class Mode {
    Vertical, // addx, addy: running sums of the half-differences from the deepest depth up
    Profile,  // addx, addy: the half-differences of the same depth
};

// One unmarked reading of a pass.
struct Reading {
    double depth = 0; // as stored; matched to 0.001 m
    float x = 0;
    float y = 0;
};

struct ResultRow {
    float depth = 0; // the 0° pass's
    float subx = 0, suby = 0;
    float addx = 0, addy = 0;
    float sumx = 0, sumy = 0;
};

struct Computed {
    std::vector<ResultRow> rows; // deepest first, the order they are stored in
    int skippedDepths = 0;       // readings of either pass without a partner depth
};

// Both passes in ascending depth order.
Computed compute(const std::vector<Reading>& pass0, const std::vector<Reading>& pass180, Mode mode);

// The key two depths share when they are equal to 0.001 m.
long long depthKey(double depth);

// The unmarked readings of a survey in ascending depth. Readings whose depth or X or Y do not
// read as numbers are left out like marked ones.
std::vector<Reading> readPass(Database& db, const QString& number, const QString& time);
// The same through a reader kept for many surveys, whose statement stays prepared.
std::vector<Reading> readPass(RowReader& rows, const QString& number, const QString& time);

struct Pair {
    QString number0, time0;     // the 0° survey (time as stored)
    QString number180, time180; // the 180° survey
    QString holeName;
    float holeDepth = 0;
};

struct Outcome {
    int rows = 0;
    int skippedDepths = 0;
};

// A run that stopped at a failing statement, with what it left in md.
class RunFailure : public DbError {
public:
    RunFailure(const QString& text, int stored, int failedPair)
        : DbError(text), stored_(stored), failedPair_(failedPair) {}
    // The first stored() pairs of the list have their new results in md; the others keep
    // their earlier results.
    int stored() const { return stored_; }
    // Index of the pair whose statement failed, or -1 when every pair was computed but the
    // commit that stores them failed (then stored() is 0).
    int failedPair() const { return failedPair_; }

private:
    int stored_;
    int failedPair_;
};

// Replaces, pair by pair in list order, every earlier result naming either survey of the pair,
// in either role, by the pair's rows. Each pair is all or nothing: a failing pair throws
// RunFailure after keeping the pairs before it and leaving its own earlier results in place.
// The pairs share one commit, so a long run costs one disk sync; when that commit fails,
// none of them is stored, and RunFailure says so. Copies of the program computing the same
// surveys at once take turns (see SurveyLock.h): the results are one run's, whole.
std::vector<Outcome> storeAll(Database& db, const std::vector<Pair>& pairs, Mode mode);
Outcome store(Database& db, const Pair& pair, Mode mode);

} // namespace PairComputation
