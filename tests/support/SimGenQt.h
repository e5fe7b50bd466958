#pragma once
// The simulator's generated answers (plain C++, UTF-8) as the Qt types the decoders
// and the grids use, so every test compares them the same way.
#include "SimGen.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace SimGenQt {

inline QByteArray bytesOf(const simgen::Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

inline QList<QStringList> rowsOf(const std::vector<simgen::Row>& rows) {
    QList<QStringList> out;
    for (const auto& r : rows) {
        QStringList row;
        for (const auto& cell : r)
            row << QString::fromStdString(cell);
        out << row;
    }
    return out;
}

inline QHash<QString, QString> aliasesOf(const simgen::Aliases& aliases) {
    QHash<QString, QString> out;
    for (const auto& [k, v] : aliases)
        out.insert(QString::fromStdString(k), QString::fromStdString(v));
    return out;
}

// Empty when equal, else where and how the rows first differ: a whole-list
// comparison of hundreds of rows would not say which one is wrong.
inline QString firstDifference(const QList<QStringList>& actual,
                               const QList<QStringList>& expected) {
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        if (actual[i] != expected[i])
            return QString("row %1: got [%2], want [%3]")
                .arg(i + 1)
                .arg(actual[i].join('|'), expected[i].join('|'));
    if (actual.size() != expected.size())
        return QString("got %1 rows, want %2").arg(actual.size()).arg(expected.size());
    return {};
}

} // namespace SimGenQt
