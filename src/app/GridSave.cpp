#include "GridSave.h"

#include "common/NumberText.h"
#include "common/Text.h"

#include "store/Database.h"
#include "store/DbError.h"
#include "store/SkippingInsert.h"
#include "store/Statement.h"
#include "store/StoreTime.h"
#include "store/Transaction.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/StringGrid.h"

#include <QDir>
#include <QItemSelectionModel>
#include <optional>
#include <vector>

namespace {

namespace SensorColumn = Decode::SensorColumn;
namespace SurveyColumn = Decode::SurveyColumn;

// The grid columns each table takes, in the order the statements bind them.
constexpr int kSurveyColumns[] = {SurveyColumn::Number, SurveyColumn::Time, SurveyColumn::HoleDepth,
                                  SurveyColumn::Depth,  SurveyColumn::X,    SurveyColumn::Y};
constexpr int kSensorColumns[] = {
    SensorColumn::Number,   SensorColumn::Time,   SensorColumn::Model,
    SensorColumn::KindName, SensorColumn::Value1, SensorColumn::Unit1,
    SensorColumn::Value2,   SensorColumn::Unit2,  SensorColumn::Temperature};

// Set while a save runs: the progress hook lets pending events run, and one of them may be
// another press of "保存".
bool g_saving = false;

class SavingFlag {
public:
    SavingFlag() { g_saving = true; }
    ~SavingFlag() { g_saving = false; }
    SavingFlag(const SavingFlag&) = delete;
    SavingFlag& operator=(const SavingFlag&) = delete;
};

// The trimmed texts of the columns a table takes, for grid rows 1 to the last, read before
// the first statement runs. A cell never written is a null string; it goes in as an empty
// text like any other empty cell, so that it is found again by the duplicate test.
struct Snapshot {
    int width = 0;
    int rows = 0;
    std::vector<QString> cells;
    const QString& at(int row, int k) const {
        return cells[size_t(row) * size_t(width) + size_t(k)];
    }
    bool blank(int row) const {
        for (int k = 0; k < width; ++k)
            if (!at(row, k).isEmpty())
                return false;
        return true;
    }
};

template <size_t N> Snapshot snapshotOf(const StringGridModel& grid, const int (&columns)[N]) {
    Snapshot s;
    s.width = int(N);
    s.rows = std::max(grid.gridRowCount() - 1, 0);
    s.cells.reserve(size_t(s.rows) * N);
    for (int r = 1; r <= s.rows; ++r)
        for (int c : columns)
            s.cells.push_back(Text::nonNull(grid.cell(c, r).trimmed()));
    return s;
}

using Visit = std::function<void(int row)>;

// Runs visit for every row that holds data, calling the progress hook in between.
void forEachRow(const Snapshot& s, GridSave::Outcome& out, const GridSave::Hooks& hooks,
                const Visit& visit) {
    for (int row = 0; row < s.rows; ++row) {
        if (s.blank(row))
            ++out.blank;
        else
            visit(row);
        if (hooks.progress && hooks.progressEvery > 0 && (row + 1) % hooks.progressEvery == 0)
            hooks.progress(row + 1, s.rows);
    }
}

// Keeps the counts of a save right however it ends: a failing batch throws, and the
// batches before it are stored.
struct CountOnExit {
    const SkippingInsert& ins;
    GridSave::Outcome& out;
    ~CountOnExit() {
        out.stored = ins.inserted();
        out.duplicates = ins.skipped();
    }
};

void storeSurveys(Database& db, const Snapshot& s, GridSave::Outcome& out,
                  const GridSave::Hooks& hooks) {
    SkippingInsert ins(db, QStringLiteral("mb"),
                       {"sensorno", "meatime", "holelong", "deep", "Xmm", "Ymm"});
    const CountOnExit counts{ins, out};
    forEachRow(s, out, hooks, [&](int row) {
        const std::optional<QString> time = StoreTime::canonical(s.at(row, 1));
        const std::optional<double> hole = NumberText::parseNumber(s.at(row, 2));
        const std::optional<double> deep = NumberText::parseNumber(s.at(row, 3));
        const std::optional<double> x = NumberText::parseNumber(s.at(row, 4));
        const std::optional<double> y = NumberText::parseNumber(s.at(row, 5));
        // mb keeps numbers only: a reading that does not read as one is an error row.
        if (!time || !hole || !deep || !x || !y) {
            ++out.errors;
            return;
        }
        ins.add({s.at(row, 0), *time, *hole, *deep, *x, *y});
    });
    ins.flush();
}

void storeSensors(Database& db, const Snapshot& s, GridSave::Outcome& out,
                  const GridSave::Hooks& hooks) {
    SkippingInsert ins(db, QStringLiteral("mc"),
                       {"sensorno", "meatime", "sensortype", "sensorname", "data1", "unit1",
                        "data2", "unit2", "temper"});
    const CountOnExit counts{ins, out};
    forEachRow(s, out, hooks, [&](int row) {
        const std::optional<QString> time = StoreTime::canonical(s.at(row, 1));
        if (!time) {
            ++out.errors;
            return;
        }
        ins.add({s.at(row, 0), *time, s.at(row, 2), s.at(row, 3), s.at(row, 4), s.at(row, 5),
                 s.at(row, 6), s.at(row, 7), s.at(row, 8)});
    });
    ins.flush();
}

} // namespace

QString GridSave::Outcome::message() const {
    switch (result) {
    case Result::NoData:
        return kNoDataText;
    case Result::Saved:
        if (errors == 0)
            return kSavedText;
        return QStringLiteral("数据保存完毕,有%1条错误数据，已丢弃！").arg(errors);
    case Result::Failed:
    case Result::Busy:
        break;
    }
    return {};
}

GridSave::GridSave(Database& db) : db_(db) {}

GridSave::GridSave(Database& db, Hooks hooks) : db_(db), hooks_(std::move(hooks)) {}

GridSave::Outcome GridSave::store(const StringGridModel& grid, Decode::GridTable table) {
    Outcome out;
    out.target = table;
    if (g_saving) {
        out.result = Outcome::Result::Busy;
        return out;
    }
    SavingFlag saving;

    const Snapshot s = out.target == Decode::GridTable::Surveys ? snapshotOf(grid, kSurveyColumns)
                                                                : snapshotOf(grid, kSensorColumns);
    bool anyData = false;
    for (int row = 0; row < s.rows && !anyData; ++row)
        anyData = !s.blank(row);
    if (!anyData) {
        out.result = Outcome::Result::NoData;
        out.blank = s.rows;
        return out;
    }

    std::optional<Transaction> tx;
    try {
        tx.emplace(db_);
    } catch (const DbError& e) {
        out.result = Outcome::Result::Failed;
        out.errorText = e.text();
        return out;
    }
    try {
        if (out.target == Decode::GridTable::Surveys)
            storeSurveys(db_, s, out, hooks_);
        else
            storeSensors(db_, s, out, hooks_);
    } catch (const DbError& e) {
        out.result = Outcome::Result::Failed;
        out.errorText = e.text();
    }
    // Also after a failed statement: the rows before it stay stored.
    try {
        tx->commit();
    } catch (const DbError& e) {
        // Nothing of this save is kept (SQLite ended the transaction, or it rolls back now).
        out.errorText = out.errorText.isEmpty() ? e.text() : out.errorText + '\n' + e.text();
        out.result = Outcome::Result::Failed;
        out.stored = 0;
    }
    return out;
}

GridSave::Outcome GridSave::save(const StringGridModel& grid, Decode::GridTable table) {
    if (g_saving) {
        Outcome busy;
        busy.result = Outcome::Result::Busy;
        return busy;
    }
    // The window is given back however the save ends.
    struct GiveBack {
        const std::function<void()>& end;
        bool done = false;
        void run() {
            if (!done && end) {
                done = true;
                end();
            }
            done = true;
        }
        ~GiveBack() { run(); }
    } giveBack{hooks_.end};

    if (hooks_.begin)
        hooks_.begin();
    Outcome out = store(grid, table);
    giveBack.run();

    switch (out.result) {
    case Outcome::Result::Failed:
        ErrorReport::show(
            (out.stored > 0
                 ? QStringLiteral("数据没有全部保存（已保存%1条），下载的数据仍在表格中。")
                       .arg(out.stored)
                 : QStringLiteral("数据没有保存，下载的数据仍在表格中。")) +
            QStringLiteral("数据库文件：") + QDir::toNativeSeparators(db_.location()) + '\n' +
            out.errorText);
        break;
    case Outcome::Result::Saved:
    case Outcome::Result::NoData:
        Dialogs::get().info(out.message(), kCaption);
        break;
    case Outcome::Result::Busy:
        break;
    }
    return out;
}

void GridSave::blankSelectedRows(StringGrid& grid) {
    if (grid.currentGridRow() < 1) {
        Dialogs::get().info(kTitleRowText, kCaption);
        return;
    }
    // Range by range: rows picked one by one with Ctrl leave the rows between them alone.
    QList<QPair<int, int>> ranges;
    if (const QItemSelectionModel* sel = grid.selectionModel(); sel && sel->hasSelection()) {
        for (const QItemSelectionRange& range : sel->selection())
            ranges.append({range.top() + 1, range.bottom() + 1});
    } else {
        ranges.append({grid.currentGridRow(), grid.currentGridRow()});
    }
    for (const auto& [top, bottom] : ranges)
        for (int r = std::max(top, 1); r <= bottom && r < grid.gridRowCount(); ++r)
            grid.grid().setRowTexts(r, {});
}
