/*
 * Reads every reading of one survey with its rowid and stored values, and writes back only each
 * reading's flag, matched by rowid, inside one transaction.
 */
#include "processing/RawReadings.h"

#include "processing/SurveyList.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "store/Transaction.h"

namespace RawReadings {

std::vector<Reading> load(Database& db, const QString& number, const QString& time) {
    Statement st(db);
    // Ordering by rowid after depth keeps readings at equal depth in the same order on every load.
    st.run(QStringLiteral("select rowid,sensorno,meatime,holelong,deep,Xmm,Ymm,flag from mb "
                          "where sensorno=? and meatime=? order by deep,rowid"),
           {number, time});
    std::vector<Reading> out;
    while (st.next()) {
        Reading r;
        r.rowId = st.value(0).toLongLong();
        r.sensorno = st.value(1);
        r.meatime = st.value(2);
        r.holelong = st.value(3);
        r.deep = st.value(4);
        r.xmm = st.value(5);
        r.ymm = st.value(6);
        r.marked = st.value(7).toString() == SurveyList::kDeletedMark;
        out.push_back(std::move(r));
    }
    return out;
}

void writeBack(Database& db, const std::vector<Reading>& readings) {
    Transaction tx(db);
    Statement update(db);
    // Prepared once and executed per reading; with no readings the transaction commits without any
    // update.
    update.prepare(QStringLiteral("update mb set flag=? where rowid=?"));
    for (const Reading& r : readings)
        update.exec({r.marked ? SurveyList::kDeletedMark : QStringLiteral(""), r.rowId});
    tx.commit();
}

} // namespace RawReadings
