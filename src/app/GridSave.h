#pragma once
// Storing the download grid in the measurement database ("保存"), and blanking rows of the
// grid before that ("删除该行"). No widgets here: the main window passes its grid and says,
// through hooks, how it shows that a save is running and how pending events get to run.
//
// The caller says which table the grid's layout belongs to: surveys go to mb, sensor
// readings to mc. Rows already stored are skipped without a word, rows whose time (or,
// for surveys, hole depth, depth, X or Y) does not read correctly are counted as
// discarded, blank rows are passed over.
//
// A save is one transaction. When a statement fails part-way, what was stored before it is
// committed and the failure is reported; a crash part-way leaves the database as it was.
#include "link/DecodeGridLayouts.h"
#include "ui/Captions.h"

#include <QString>
#include <functional>

class Database;
class StringGridModel;
class StringGrid;

class GridSave {
public:
    static inline const QString kSavingText = QStringLiteral("正在保存数据...");
    static inline const QString kNoDataText = QStringLiteral("无数据可保存 ，请先读取数据！");
    static inline const QString kSavedText = QStringLiteral("数据保存完毕!");
    static inline const QString kCaption = Caption::kNotice;
    static inline const QString kTitleRowText = QStringLiteral("标题栏不能删除！");
    // How many grid rows pass between two progress calls.
    static constexpr int kProgressEvery = 500;

    struct Outcome {
        enum class Result {
            Saved,  // every row visited; errors may have been discarded
            NoData, // no row of the grid holds data; nothing written
            Failed, // the database refused; rows before the failure are stored
            Busy,   // a save was already running (started again from a pending event)
        };
        Result result = Result::Saved;
        Decode::GridTable target = Decode::GridTable::Sensors;
        int stored = 0;     // rows inserted
        int duplicates = 0; // rows already in the table (or earlier in the grid)
        int errors = 0;     // rows discarded because a value does not read correctly
        int blank = 0;      // rows without data
        QString errorText;  // Failed: the database layer's text

        // The final notice of a save: "数据保存完毕!" or the discarded-rows text;
        // kNoDataText for NoData; empty for Failed and Busy.
        QString message() const;
    };

    // What the main window does around a save. Every hook may be empty.
    struct Hooks {
        // Before anything is read: disable the tool bar, show kSavingText on the notice panel.
        std::function<void()> begin;
        // Every `progressEvery` rows: let pending window events run.
        std::function<void(int visited, int total)> progress;
        // Always, also after a failure, before the final message: hide the notice panel,
        // enable the tool bar.
        std::function<void()> end;
        int progressEvery = kProgressEvery;
    };

    explicit GridSave(Database& db);
    GridSave(Database& db, Hooks hooks);

    // The save of the main window: hooks, store(), then the outcome's message (caption
    // "提示") or, after a failure, the database text through the general error report.
    Outcome save(const StringGridModel& grid, Decode::GridTable table);

    // Stores the grid and tells how it went; shows nothing and calls only the progress
    // hook. Never throws a database error. The grid is read once at the start, so events
    // that run during the save cannot mix two grids into one save.
    Outcome store(const StringGridModel& grid, Decode::GridTable table);

    // "删除该行": empties every cell of the selected rows; the rows stay as blank rows.
    // Without a current data row: "标题栏不能删除！" (caption "提示").
    static void blankSelectedRows(StringGrid& grid);

private:
    Database& db_;
    Hooks hooks_;
};
