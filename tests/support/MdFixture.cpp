/*
 * Builds synthetic 0°/180° survey pairs and queues their md rows through a batching insert.
 * Derived columns are computed in float from the pass readings. rows() reads the whole table back
 * as text so tests can compare it before and after.
 */
#include "support/MdFixture.h"

#include "common/NumberText.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "store/StoreTime.h"

#include <QDateTime>
#include <algorithm>

namespace MdFixture {

// subx and suby need at least depths.size() entries. For example, subx 1.5 gives X0 101.5 and X180
// 98.5, which Writer turns back into subx 1.5 and sumx 100.
Pair pairOf(const QString& hole, const QString& number0, const QString& time0, double holedepth,
            const std::vector<double>& depths, const std::vector<double>& subx,
            const std::vector<double>& suby) {
    Pair p;
    p.hole = hole;
    p.number0 = number0;
    p.time0 = time0;
    p.number180 = number0;
    // The 180° time is time0 plus 600 seconds, formatted again by StoreTime.
    p.time180 = StoreTime::format(StoreTime::parse(time0)->addSecs(600));
    p.holedepth = holedepth;
    p.depths = depths;
    for (size_t j = 0; j < depths.size(); ++j) {
        p.x0.push_back(100 + subx[j]);
        p.x180.push_back(100 - subx[j]);
        p.y0.push_back(100 + suby[j]);
        p.y180.push_back(100 - suby[j]);
    }
    return p;
}

Writer::Writer(Database& db)
    : insert_(db, QStringLiteral("md"),
              {"holename", "number0", "time0", "number180", "time180", "holedepth", "depth", "subx",
               "suby", "addx", "addy", "sumx", "sumy"}) {}

int Writer::store(const Pair& p) {
    // The shortest reading vector sets the row count, so extra entries in longer vectors are
    // dropped.
    const size_t n =
        std::min({p.depths.size(), p.x0.size(), p.x180.size(), p.y0.size(), p.y180.size()});
    float addx = 0, addy = 0;
    // Counts down from n-1 to 0 without wrapping the unsigned index, and writes nothing when n is
    // 0.
    for (size_t k = n; k-- > 0;) {
        const float subx = (float(p.x0[k]) - float(p.x180[k])) / 2;
        const float suby = (float(p.y0[k]) - float(p.y180[k])) / 2;
        const float sumx = (float(p.x0[k]) + float(p.x180[k])) / 2;
        const float sumy = (float(p.y0[k]) + float(p.y180[k])) / 2;
        // The deepest row starts the running sum, and each shallower row adds its own value. For
        // example, subx 1, 2, 3 at ascending depths are written deepest first with addx 3, 5, 6.
        addx = k == n - 1 ? subx : addx + subx;
        addy = k == n - 1 ? suby : addy + suby;
        insert_.add({p.hole, p.number0, p.time0, p.number180, p.time180,
                     NumberText::fixed(p.holedepth, 1), NumberText::fixed(p.depths[k], 1),
                     NumberText::fixed(subx, 2), NumberText::fixed(suby, 2),
                     NumberText::fixed(addx, 2), NumberText::fixed(addy, 2),
                     NumberText::fixed(sumx, 2), NumberText::fixed(sumy, 2)});
    }
    return int(n);
}

QStringList rows(Database& db) {
    QStringList out;
    Statement st(db);
    // Ordering by time0 and depth makes the output independent of insertion order.
    st.run(QStringLiteral("select * from md order by time0,depth"));
    while (st.next()) {
        QStringList r;
        // Takes the first 13 columns of select *, matching the 13 columns Writer inserts.
        for (int c = 0; c < 13; ++c)
            r << st.value(c).toString();
        out << r.join(u'|');
    }
    return out;
}

} // namespace MdFixture
