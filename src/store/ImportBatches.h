#pragma once
// Reads one table of a data.db in batches of rows in COPY's text format, on a thread of its
// own, so that the file is read while the server stores the batch before:
//
//     ImportBatches::Layout layout;
//     layout.width = 9;
//     layout.bounds = {0, 1, 4}; // the identity's columns
//     ImportBatches batches(path, "select ... from mc order by sensorno,meatime,data1", layout);
//     while (std::optional<ImportBatches::Batch> batch = batches.next())
//         store(*batch);
//
// It opens a connection of its own to the file, which nothing may write meanwhile. next()
// throws DbError when the file could not be read. Destroying it before the last batch stops
// the reading, which ends with the batch in hand.
#include "store/SurveyLock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class ImportBatches {
public:
    struct Layout {
        // Columns of the statement, every one copied.
        int width = 0;
        // The identity's columns: each batch tells the values of its first and last row.
        QList<int> bounds;
        // A pair's 0° survey (md): batches end between pairs, and each row's line ends in the
        // number of its pair in the batch and "t" on the pair's first row, "f" on the others.
        int number0 = -1;
        int time0 = -1;
        // Rows per batch; a pair is never cut, so a batch of pairs may hold a few more.
        qint64 rows = 10000;
    };

    struct Batch {
        QByteArray text;
        qint64 rows = 0;
        // The bounds' values of the first row, and of the last one when the batch is full;
        // texts (reals in their shortest exact form) or null.
        QVariantList first;
        QVariantList last;
        // Each pair's 0° survey.
        std::vector<SurveyLock::Survey> surveys;
    };

    ImportBatches(const QString& path, const QString& sql, Layout layout);
    ~ImportBatches();
    ImportBatches(const ImportBatches&) = delete;
    ImportBatches& operator=(const ImportBatches&) = delete;

    // The next batch, waiting for it; none after the last.
    std::optional<Batch> next();

private:
    void read();

    const QString path_;
    const QString sql_;
    const Layout layout_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> ready_;
    bool done_ = false;
    bool cancelled_ = false;
    QString error_;
    std::thread thread_; // last: starts once the rest is there
};
