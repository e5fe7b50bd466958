// Spreadsheets written by the program are read back by openpyxl through
// read_xlsx.py: a reader that shares nothing with the writer under test.
#include "TestSupport.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>

namespace TestSupport {

// Candidates are tried in order, each with up to 30 seconds to run the import. A process that
// fails to start or exits non-zero moves on to the next; empty means neither worked.
QString pythonWithOpenpyxl() {
    for (const QString& candidate :
         {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess probe;
        probe.start(candidate, {"-c", "import openpyxl"});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return candidate;
    }
    return {};
}

bool readXlsx(const QString& python, const QString& path, QJsonObject& book) {
    QProcess p;
    // TEST_SOURCE_DIR is joined to the script path at compile time.
    p.start(python, {QStringLiteral(TEST_SOURCE_DIR "/support/read_xlsx.py"), path});
    // Up to 60 seconds. A timeout, a crash or a non-zero exit all return false with whatever the
    // script wrote to stderr.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << "read_xlsx.py failed:" << p.readAllStandardError();
        return false;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &error);
    // Valid JSON that is an array or a scalar is rejected as well.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qWarning() << "read_xlsx.py printed no JSON object:" << error.errorString();
        return false;
    }
    // book is left untouched on every failure path.
    book = doc.object();
    return true;
}

} // namespace TestSupport
