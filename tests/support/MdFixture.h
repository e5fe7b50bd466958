#pragma once
// Result rows in md for tests, benchmarks and snapshots, stored the way the pair computation
// stores them: per depth the half-differences and half-sums of a 0° and a 180° pass as
// "0.00" numbers, and the running sums of the half-differences from the deepest depth
// upwards, summed in single precision from the unrounded values.
#include "store/SkippingInsert.h"

#include <QString>
#include <QStringList>
#include <vector>

class Database;

namespace MdFixture {

// One survey pair as the computation sees it: readings of both passes in ascending depth.
struct Pair {
    QString hole;
    QString number0;
    QString time0; // "yyyy-mm-dd hh:mm:ss"
    QString number180;
    QString time180;
    double holedepth = 0;
    std::vector<double> depths; // of the 0° pass
    std::vector<double> x0, y0, x180, y180;
};

// A pair whose half-differences are the given ones: X0 = 100 + subx, X180 = 100 - subx (and
// the same for Y), 180° pass ten minutes later under the same point number.
Pair pairOf(const QString& hole, const QString& number0, const QString& time0, double holedepth,
            const std::vector<double>& depths, const std::vector<double>& subx,
            const std::vector<double>& suby);

// Writes pairs several rows per statement (a server is reached once per batch, not once per
// row); use inside a Transaction for many, and flush() at the end.
class Writer {
public:
    explicit Writer(Database& db);
    // Queues the rows of the pair from the deepest depth up; returns their number.
    int store(const Pair& p);
    // Sends the queued rows.
    void flush() { insert_.flush(); }

private:
    SkippingInsert insert_;
};

// Every md row, all columns as text joined by "|", in time and depth order: for telling that
// md did not change.
QStringList rows(Database& db);

inline int store(Database& db, const Pair& p) {
    Writer w(db);
    const int rows = w.store(p);
    w.flush();
    return rows;
}

} // namespace MdFixture
