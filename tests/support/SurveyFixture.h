#pragma once
// Inclinometer surveys and pair results written straight into a store, for the tests,
// benchmarks and pictures of the processing window.
#include "store/Database.h"
#include "store/Statement.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace SurveyFixture {

// One reading of table mb; a null flag stays null.
inline void addReading(Database& db, const QString& number, const QString& time, double hole,
                       double deep, double x, double y, const QVariant& flag = {}) {
    db.ExecSQL1(QStringLiteral("insert into mb(sensorno,meatime,holelong,deep,Xmm,Ymm,flag) "
                               "values(?,?,?,?,?,?,?)"),
                {number, time, hole, deep, x, y, flag});
}

// A survey of `count` readings every `step` metres from `step` down; X and Y of reading k
// (0 the shallowest) come from the functions.
inline void addSurvey(
    Statement& insert, const QString& number, const QString& time, int count, double step = 0.5,
    const std::function<double(int)>& x = [](int k) { return 10.0 + k; },
    const std::function<double(int)>& y = [](int k) { return -5.0 + 0.5 * k; }) {
    for (int k = 0; k < count; ++k)
        insert.exec({number, time, step * count, step * (k + 1), x(k), y(k)});
}

inline void prepareInsert(Statement& insert) {
    insert.prepare(QStringLiteral(
        "insert into mb(sensorno,meatime,holelong,deep,Xmm,Ymm) values(?,?,?,?,?,?)"));
}

// One result row of table md.
inline void addResult(Database& db, const QString& hole, const QString& number0,
                      const QString& time0, const QString& number180, const QString& time180,
                      double depth = 0.5) {
    db.ExecSQL1(QStringLiteral("insert into md(holename,number0,time0,number180,time180,"
                               "holedepth,depth,subx,suby,addx,addy,sumx,sumy) "
                               "values(?,?,?,?,?,10,?,1,1,1,1,1,1)"),
                {hole, number0, time0, number180, time180, depth});
}

// The md rows of a 0° survey in stored order, each as "depth subx suby addx addy sumx sumy"
// with the numbers as stored.
inline QStringList resultsOf(Database& db, const QString& number0, const QString& time0) {
    Statement st(db);
    st.run(QStringLiteral("select depth,subx,suby,addx,addy,sumx,sumy from md where number0=? "
                          "and time0=? order by rowid"),
           {number0, time0});
    QStringList out;
    while (st.next()) {
        QStringList cells;
        for (int c = 0; c < 7; ++c)
            cells << QString::number(st.value(c).toDouble(), 'f', c == 0 ? 1 : 2);
        out << cells.join(u' ');
    }
    return out;
}

inline int count(Database& db, const QString& sql, const QVariantList& params = {}) {
    db.OpenSQL1(sql, params);
    return db.field(0).toInt();
}

} // namespace SurveyFixture
