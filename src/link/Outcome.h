#pragma once
// How an exchange with an instrument ended, as codes and the values a message needs.
// The window that started the exchange chooses the words the user reads.
#include <QString>
#include <utility>

namespace Link {

enum class Outcome {
    None,             // nothing to tell (an unknown instrument's silent end)
    DownloadFinished, // rows decoded into the grid
    TransferError,    // no "$" in a recording-box answer, or a malformed clock answer
    NoData,           // "$" followed by "!" and nothing between
    PortUnavailable,  // the port could not be opened (port)
    DownloadTimeout,  // no answer to a download
    ClearTimeout,     // no answer to clearing the box
    ReadClockTimeout, // no answer to reading the box's clock
    SetClockTimeout,  // no answer to setting the box's clock
    BoxClock,         // the box's clock was read (boxTime, differenceSeconds)
    ClockSet,
    ClockSetFailed,
    BoxCleared,
    BoxClearFailed,
    DownloadStopped, // the user stopped a download; what arrived was decoded (receivedBytes)
    CommandStopped,  // the user stopped a recording-box command
};

struct Report {
    Report() = default;
    Report(Outcome o, QString portName = {}) : outcome(o), port(std::move(portName)) {}

    Outcome outcome = Outcome::None;
    QString port;                 // PortUnavailable
    QString boxTime;              // BoxClock: "yyyy-mm-dd hh:mm:ss"
    qint64 differenceSeconds = 0; // BoxClock: from the computer's clock, never negative
    qint64 receivedBytes = 0;     // DownloadStopped
    bool operator==(const Report&) const = default;
};

} // namespace Link
