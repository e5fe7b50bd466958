#pragma once
// A benchmark's database, built once and kept under the temporary folder so later runs
// start at once. It is written under another name and renamed into place, so a run
// stopped half-way never leaves a half-built table behind.
#include "store/Database.h"
#include "store/Transaction.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <functional>
#include <stdexcept>

namespace BenchFixture {

// The folder (ending in '/') that holds the data.db `build` fills inside one transaction;
// `name`, `version` and `size` key the cache.
inline QString cachedFolder(const QString& name, int version, int size,
                            const std::function<void(Database&)>& build) {
    QString folder =
        QDir::temp().filePath(QStringLiteral("%1_v%2_%3/").arg(name).arg(version).arg(size));
    const QString path = folder + Database::fileName();
    if (!QFile::exists(path)) {
        QDir().mkpath(folder);
        const QString building = path + QStringLiteral(".building");
        QFile::remove(building);
        {
            Database db;
            if (!db.openFile(building))
                throw std::runtime_error(db.errorText().toStdString());
            Transaction tx(db);
            build(db);
            tx.commit();
        }
        if (!QFile::rename(building, path))
            throw std::runtime_error("cannot rename the fixture into place");
    }
    return folder;
}

} // namespace BenchFixture
