/*
 * Runs one serial exchange at a time, driven by timers. startDownload or runCommand resets the
 * buffer, starts the no-answer limit and opens the port. The settle timer then sends the frame.
 * Incoming chunks stop the no-answer limit and fill received_ up to its capacity. A download
 * restarts the quiet timer on every chunk, while any other kind is decoded on its first chunk.
 * onLineQuiet, onNoAnswer, stop and a failed open all pass through end(), which sets kind_ to Idle
 * and calls exchangeIdle before any report reaches the host.
 */
#include "Exchange.h"

#include "link/Frames.h"

#include <QRegularExpression>
#include <cstdlib>
#include <utility>

Exchange::Exchange(ExchangeHost& host, QObject* parent) : QObject(parent), host_(host) {
    quietTimer_.setSingleShot(true);
    noAnswerTimer_.setSingleShot(true);
    settleTimer_.setSingleShot(true);
    connect(&quietTimer_, &QTimer::timeout, this, &Exchange::onLineQuiet);
    connect(&noAnswerTimer_, &QTimer::timeout, this, &Exchange::onNoAnswer);
    // The lambda reads pendingFrame_ when the timer fires, so a second sendAfterSettling before
    // then replaces the frame and restarts the wait.
    connect(&settleTimer_, &QTimer::timeout, this, [this] {
        if (pendingDownload_)
            host_.downloadSending();
        send(pendingFrame_);
    });
    // The line settings of this system: 8N1, no hardware or XON/XOFF flow control
    // (the records are binary and carry 0x11 and 0x13 like any other byte), a
    // 10 ms inter-byte gap ends a chunk. Only the port name and the baud rate
    // change per exchange.
    port_.setBaudRate(9600);
    port_.setByteSize(TByteSize::_8);
    port_.setParity(TParity::None);
    port_.setStopBits(TStopBits::_1);
    port_.setOutxXonXoffFlow(false);
    port_.setInxXonXoffFlow(false);
    port_.setXonChar(0);
    port_.setXoffChar(0);
    port_.setReadIntervalTimeout(10);
    connect(&port_, &TComm::dataReceived, this, &Exchange::onDataReceived);
}

Exchange::~Exchange() {
    port_.closePort();
}

// The no-answer limit starts here, before the port is opened, so both callers must stop it when
// the open throws. reserve() allocates the whole capacity up front, about 1 MB for a download.
void Exchange::prepare(qsizetype bufferSize, qsizetype fieldCapacity, int timeoutMs) {
    capacity_ = bufferSize;
    fieldCapacity_ = fieldCapacity;
    received_.clear();
    received_.reserve(bufferSize);
    answerErrorCount_ = 0;
    noAnswerTimer_.start(timeoutMs);
    host_.exchangeBusy(kind_);
}

// A port left open by onNoAnswer is closed first, because opening an already open port throws. A
// failed open throws out to the caller after prepare() has already run.
void Exchange::openPort(const QString& port, quint32 baud) {
    port_.closePort();
    port_.setPortName(port.trimmed());
    port_.setBaudRate(baud);
    port_.openPort(); // throws ECommsError
}

void Exchange::sendAfterSettling(const QByteArray& frame, bool download) {
    pendingFrame_ = frame;
    pendingDownload_ = download;
    settleTimer_.start(intervals_.settle);
}

bool Exchange::startDownload(Kind kind, const QString& count, const QString& port) {
    kind_ = kind;
    prepare(Decode::kDownloadBufferCapacity, Decode::kDownloadFieldCapacity, intervals_.download);
    try {
        // Tester runs at 9600 baud; every other kind, Idle included, runs at 19200.
        openPort(port, kind == Tester ? 9600 : 19200);
    } catch (const ECommsError&) {
        // No limit may run out behind the message box.
        noAnswerTimer_.stop();
        end();
        host_.showReport({Link::Outcome::PortUnavailable, port});
        return false;
    }
    sendAfterSettling(Frames::downloadFrame(kind, count), true);
    return true;
}

// Every recording-box command runs at 19200 baud with the small capacities (128 bytes, 64 fields).
// A failed open goes through reportError rather than a PortUnavailable report.
void Exchange::runCommand(Kind kind, const QString& port, const QByteArray& frame, int limitMs) {
    kind_ = kind;
    prepare(Decode::kCommandBufferCapacity, Decode::kCommandFieldCapacity, limitMs);
    try {
        openPort(port, 19200);
    } catch (const ECommsError& e) {
        // Nothing can answer a command that was never sent: give the window back
        // now rather than at the no-answer limit.
        noAnswerTimer_.stop();
        end();
        host_.reportError(QString::fromUtf8(e.what()));
        return;
    }
    sendAfterSettling(frame, false);
}

void Exchange::readClock(const QString& port) {
    runCommand(ReadClock, port, Frames::readClockFrame(), intervals_.clock);
}

void Exchange::setClock(const QString& port, const QDateTime& time) {
    runCommand(SetClock, port, Frames::setClockFrame(time), intervals_.clock);
}

void Exchange::clearBox(const QString& port) {
    runCommand(ClearBox, port, Frames::clearFrame(), intervals_.clearBox);
}

// One sendBytes call per byte, so each byte is queued as its own write request; an empty frame
// sends nothing.
void Exchange::send(const QByteArray& frame) {
    for (char byte : frame)
        port_.sendBytes(&byte, 1);
}

void Exchange::onDataReceived(const QByteArray& chunk) {
    // An Idle download whose limit is still running does accept data; its first chunk ends it
    // silently.
    if (settleTimer_.isActive() || (kind_ == Idle && !noAnswerTimer_.isActive()))
        return; // noise before the command went out, or after the exchange ended
    noAnswerTimer_.stop();
    // Past the capacity the rest of an answer is dropped; what fits is decoded.
    const qsizetype room = capacity_ - received_.size();
    if (room > 0)
        received_.append(chunk.first(std::min(room, chunk.size())));
    if (kind_ >= Surveys && kind_ <= RecordingBox) {
        quietTimer_.start(intervals_.quiet);
        host_.exchangeProgress(received_.size());
    } else {
        quietTimer_.stop();
        onLineQuiet();
    }
}

// Only a first field of exactly 14 digits is accepted. It is cut 4-2-2-2-2-2 into a timestamp and
// must parse as a real date, so digits with month 13 give TransferError. The difference is
// absolute, so a box ahead of the computer and one behind it give the same positive seconds.
Link::Report Exchange::clockReport(const QStringList& fields, const QDateTime& now) {
    Link::Report transferError{Link::Outcome::TransferError};
    const QString f = fields.value(0);
    static const QRegularExpression digits(QStringLiteral("^\\d{14}$"));
    if (!digits.match(f).hasMatch())
        return transferError;
    const QString text = f.mid(0, 4) + '-' + f.mid(4, 2) + '-' + f.mid(6, 2) + ' ' + f.mid(8, 2) +
                         ':' + f.mid(10, 2) + ':' + f.mid(12, 2);
    const QDateTime boxTime = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!boxTime.isValid())
        return transferError;
    Link::Report report{Link::Outcome::BoxClock};
    report.boxTime = text;
    report.differenceSeconds = std::llabs(boxTime.secsTo(now));
    return report;
}

// Any kind other than SetClock maps to the clear-box outcomes. answerErrors is the running count
// for the exchange, so a single failed check makes the command fail.
Link::Outcome Exchange::commandOutcome(Kind kind, int answerErrors) {
    if (kind == SetClock)
        return answerErrors == 0 ? Link::Outcome::ClockSet : Link::Outcome::ClockSetFailed;
    return answerErrors == 0 ? Link::Outcome::BoxCleared : Link::Outcome::BoxClearFailed;
}

// A download is stopped by running the quiet-line path at once with stopping_ set, so what arrived
// is still decoded. A command is dropped without decoding.
void Exchange::stop() {
    if (kind_ == Idle)
        return;
    settleTimer_.stop();
    if (kind_ >= Surveys && kind_ <= RecordingBox) {
        stopping_ = true;
        onLineQuiet();
        return;
    }
    quietTimer_.stop();
    noAnswerTimer_.stop();
    port_.closePort();
    end();
    host_.showReport({Link::Outcome::CommandStopped});
}

void Exchange::onLineQuiet() {
    // stopping_ is read and cleared in one step, so a later natural end never reports
    // DownloadStopped.
    const bool stopped = std::exchange(stopping_, false);
    quietTimer_.stop();
    noAnswerTimer_.stop();
    port_.closePort();
    // The exchange is over before anything is shown: a message box runs its own
    // event loop, and nothing that arrives meanwhile may count as an answer.
    const Kind kind = end();
    Link::Report report;
    if (kind >= Surveys && kind <= RecordingBox) {
        // received_ is cleared only by the next prepare(), so the bytes stay readable through
        // receivedBytes() after the exchange ends.
        Decode::Result result = Decode::decodeDownload(kind, received_, host_.downloadContext());
        answerErrorCount_ += result.answerErrors;
        host_.showRows(result);
        report.outcome = result.outcome;
        // A stopped download still shows its decoded rows; only the report changes, to
        // DownloadStopped with the byte count.
        if (stopped) {
            report.outcome = Link::Outcome::DownloadStopped;
            report.receivedBytes = received_.size();
        }
    } else if (kind >= ClearBox && kind <= SetClock) {
        const Decode::TextAnswer answer = Decode::splitTextAnswer(received_, fieldCapacity_);
        answerErrorCount_ += answer.errorCount;
        // Only an answer framed as fields is read further; any other frame reports its own
        // outcome.
        if (answer.frame != Decode::TextAnswer::Frame::Fields)
            report.outcome = answer.outcome();
        else if (kind == ReadClock)
            report = clockReport(answer.fields, host_.now());
        else
            report.outcome = commandOutcome(kind, answerErrorCount_);
    }
    // An Idle exchange (no instrument matched) ends with None and shows nothing.
    if (report.outcome != Link::Outcome::None)
        host_.showReport(report);
}

// This fires only when no chunk arrived in time, since the first chunk stops the limit. Stopping
// the settle timer cancels a frame not yet sent.
void Exchange::onNoAnswer() {
    noAnswerTimer_.stop();
    settleTimer_.stop();
    // The port stays open; the next exchange closes it before opening.
    const Kind kind = end();
    Link::Outcome outcome = Link::Outcome::None;
    switch (kind) {
    case Surveys:
    case InclinometerSensors:
    case Tester:
    case RecordingBox:
        outcome = Link::Outcome::DownloadTimeout;
        break;
    case ClearBox:
        outcome = Link::Outcome::ClearTimeout;
        break;
    case ReadClock:
        outcome = Link::Outcome::ReadClockTimeout;
        break;
    case SetClock:
        outcome = Link::Outcome::SetClockTimeout;
        break;
    case Idle:
        break;
    }
    if (outcome != Link::Outcome::None)
        host_.showReport({outcome});
}

// kind_ becomes Idle before exchangeIdle is called and before any report, so data arriving during
// a modal box is ignored. The caller decides the outcome from the returned kind.
Exchange::Kind Exchange::end() {
    const Kind kind = kind_;
    kind_ = Idle;
    host_.exchangeIdle();
    return kind;
}
