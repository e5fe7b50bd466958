#include "store/SurveyLock.h"

#include "common/Text.h"
#include "store/Database.h"
#include "store/Statement.h"

#include <QCryptographicHash>
#include <algorithm>

namespace {

// The first key of the server's two-key advisory locks, which never meet its one-key locks
// such as the schema's: a survey's lock is (kSurveyLocks, hash of the survey). Two surveys
// sharing a hash only wait for each other needlessly.
constexpr int kSurveyLocks = 0x5375'7276;

int keyOf(const SurveyLock::Survey& s) {
    const QByteArray hash = QCryptographicHash::hash(
        (Text::foldKey(s.number) + QChar(0x1f) + s.time).toUtf8(), QCryptographicHash::Sha1);
    return int(quint32(uchar(hash[0])) << 24 | quint32(uchar(hash[1])) << 16 |
               quint32(uchar(hash[2])) << 8 | quint32(uchar(hash[3])));
}

} // namespace

namespace SurveyLock {

void hold(Database& db, const std::vector<Survey>& surveys) {
    if (!db.isServer())
        return;
    std::vector<int> keys;
    keys.reserve(surveys.size());
    for (const Survey& s : surveys)
        keys.push_back(keyOf(s));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    Statement lock(db);
    lock.prepare(
        QStringLiteral("select pg_advisory_xact_lock(cast(? as integer),cast(? as integer))"));
    for (const int key : keys)
        lock.exec({kSurveyLocks, key});
}

} // namespace SurveyLock
