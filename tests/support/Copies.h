#pragma once
// Copies of the program racing each other, as two engineers of a team do: the test program
// starts itself again as each copy, and the copies begin their work at the same moment. A
// program folder shared by the copies carries the signals.
//
//     Copies copies(dir.path(), {{"--save", dir.path()}, {"--save", dir.path()}});  // parent
//     QVERIFY(copies.go());
//     ...
//     TestSupport::readyAndWaitForGo(folder);  // in each copy, once prepared
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace TestSupport {

class Copies {
public:
    // Starts this test program once per argument list.
    Copies(const QString& folder, const std::vector<QStringList>& arguments);
    // Waits until every copy is ready, then lets them all go; false when one did not start
    // or did not get ready.
    bool go();
    // True while a copy runs.
    bool running();
    std::vector<std::unique_ptr<QProcess>>& processes() { return processes_; }

private:
    QString folder_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// In a copy: tells the parent it is ready and waits for the go.
void readyAndWaitForGo(const QString& folder);

} // namespace TestSupport
