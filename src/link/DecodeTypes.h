#pragma once
// What every decoder of an instrument answer hands back to the main window: the
// rows of the download grid as the grid shows them, the answer errors to count,
// and how the download ended.
#include "link/Outcome.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace Decode {

// One grid row below the title row: every cell text, index column included.
using Row = QStringList;
using Rows = QList<QStringList>;

// Alias names by sensor or hole number, as read from the settings-file sections
// "传感器名称" and "测孔名称", keys folded by Text::foldKey() (see aliasOf()).
using AliasMap = QHash<QString, QString>;

// Capacities of one exchange: a download collects at most this many bytes and
// fields; a recording-box command far fewer. Decoders never read or store past them.
inline constexpr qsizetype kDownloadBufferCapacity = 1024000;
inline constexpr qsizetype kDownloadFieldCapacity = 80000;
inline constexpr qsizetype kCommandBufferCapacity = 128;
inline constexpr qsizetype kCommandFieldCapacity = 64;

struct Result {
    Rows rows;            // grid rows 1..n
    int answerErrors = 0; // readings whose check failed
    // Recording-box answers: readings left out (out of step, no usable type or value),
    // and fields whose check byte failed (shown as "--" where a reading keeps them).
    int readingsLeftOut = 0;
    int checkFailures = 0;
    Link::Outcome outcome = Link::Outcome::None; // told after the rows are in the grid
    // The grid's row count after the download: the rows and the title row.
    int gridRowCount() const { return int(rows.size()) + 1; }
};

// The alias of key, or empty when it has none: the key as given, else folded.
// Maps read from the settings file are built with folded keys.
QString aliasOf(const AliasMap& aliases, const QString& key);

} // namespace Decode
