#pragma once
// Copies every table of a local data.db into the server a program folder's settings choose,
// skipping what the server holds already, so a team moving up from the embedded file loses
// nothing and an import cut short (stopped, connection lost) completes when run again
// without storing anything twice.
//
//     StoreImport::Hooks hooks;
//     hooks.progress = [](qint64 done, qint64 total) { ... };
//     hooks.stop = &stopFlag; // set from another thread to stop
//     const StoreImport::Outcome out = StoreImport(programFolder, path, hooks).run();
//     show(StoreImport::summaryText(out));
//
// run() opens its own connections (to a copy of the file and to the server) in the thread
// that calls it, so a window runs it on a worker thread and stays responsive. Rows go in
// batches, one transaction each; a stop or a failure discards only the batch in hand.
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <vector>

class StoreImport {
public:
    struct TableCount {
        QString table;
        qint64 copied = 0;
        qint64 present = 0; // rows the server held already
    };

    struct Outcome {
        enum class Result { Done, Stopped, Failed, Refused };
        Result result = Result::Failed;
        // Why it was refused or failed, in the user's words.
        QString message;
        // The tables copied so far, each with what their committed batches did.
        std::vector<TableCount> tables;

        qint64 copied() const;
        qint64 present() const;
    };

    struct Hooks {
        // After every batch, from the thread running the import: rows of the file dealt with
        // and rows in the file.
        std::function<void(qint64 done, qint64 total)> progress;
        // Looked at between statements; true stops the import, discarding the batch in hand.
        const std::atomic<bool>* stop = nullptr;
        // Rows per transaction.
        int batchRows = 25000;
    };

    StoreImport(const QString& programFolder, const QString& sourcePath, Hooks hooks);

    // Why this import may not run, empty when it may: the folder's store is its own SQLite
    // file, which leaves no server to import into.
    static QString refusal(const QString& programFolder, const QString& sourcePath);

    Outcome run();

    // The outcome for the user: the result and, per table, rows copied and rows present.
    static QString summaryText(const Outcome& outcome);
    // The table's name with what it holds, for the summary.
    static QString tableText(const QString& table);

private:
    QString programFolder_;
    QString sourcePath_;
    Hooks hooks_;
};
