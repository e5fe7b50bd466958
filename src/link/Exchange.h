#pragma once
// One conversation with an instrument at a time: prepares the exchange, opens the
// port, sends the command, collects the answer until the line falls quiet (or the
// first chunk, for a recording-box command), decodes it and always ends by giving
// the window back. The window supplies what the decoders look up and shows the
// results through ExchangeHost; the serial component and both timers live here.
#include "link/DecodeDownload.h"
#include "link/DecodeTextAnswer.h"
#include "link/TComm.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QTimer>

class ExchangeHost {
public:
    virtual ~ExchangeHost() = default;
    // An exchange of `kind` is prepared: switch off the tool bar and the selection strip
    // and say on the notice panel what is being waited for.
    virtual void exchangeBusy(int kind) = 0;
    // A download's command is going out: the grid is off too, busy cursor.
    virtual void downloadSending() = 0;
    // A download is receiving: this many bytes have arrived.
    virtual void exchangeProgress(qsizetype bytes) = 0;
    // What the download decoders look up now (aliases, probe, L value, year).
    virtual Decode::DownloadContext downloadContext() = 0;
    // The decoded rows of a download: they replace the grid's rows.
    virtual void showRows(const Decode::Result& result) = 0;
    // The exchange ended: tool bar, selection strip and grid on, notice hidden,
    // normal cursor.
    virtual void exchangeIdle() = 0;
    // How the exchange ended, told in a modal message box with an OK button.
    virtual void showReport(const Link::Report& report) = 0;
    // The general error report (a failure of the serial component).
    virtual void reportError(const QString& text) = 0;
    // The computer's clock.
    virtual QDateTime now() = 0;
};

class Exchange : public QObject {
    Q_OBJECT
public:
    // What the exchange is doing; Idle between exchanges.
    enum Kind {
        Idle = 0,
        Surveys = 1,
        InclinometerSensors = 2,
        Tester = 3,
        RecordingBox = 4,
        ClearBox = 5,
        ReadClock = 6,
        SetClock = 7
    };

    // The waiting limits and quiet time in ms; tests shorten them.
    struct Intervals {
        int quiet = 5000;      // an answer is complete this long after its last chunk
        int download = 120000; // no answer to a download
        int clearBox = 15000;  // no answer to clearing the box
        int clock = 10000;     // no answer to reading or setting the box's clock
        int settle = 500;      // after opening the port, before sending
    };

    explicit Exchange(ExchangeHost& host, QObject* parent = nullptr);
    ~Exchange() override;

    // Starts a download of `kind` (Surveys..RecordingBox, or Idle when no instrument
    // matched: the port is opened and nothing is sent) on `port`; the caller has asked
    // its questions. When the port cannot be opened the message is shown, the window
    // given back and false returned.
    bool startDownload(Kind kind, const QString& count, const QString& port);
    // Recording-box commands; prompts and questions are the caller's.
    void readClock(const QString& port);
    void setClock(const QString& port, const QDateTime& time);
    void clearBox(const QString& port);
    // Ends the running exchange at once: a download keeps what arrived, decoded as a
    // quiet line would have it, and reports DownloadStopped; a command reports
    // CommandStopped. Nothing happens while idle.
    void stop();

    Kind kind() const { return kind_; }
    bool isIdle() const { return kind_ == Idle; }
    // Bytes of the answer so far; never more than its capacity.
    qsizetype receivedBytes() const { return received_.size(); }
    // Answers of the last exchange that failed their check.
    int answerErrorCount() const { return answerErrorCount_; }
    bool isPortOpen() const { return port_.isOpen(); }
    // Waiting for the first byte, or for the line to fall quiet.
    bool isWaitingForAnswer() const { return noAnswerTimer_.isActive(); }
    bool isWaitingForQuiet() const { return quietTimer_.isActive(); }

    const Intervals& intervals() const { return intervals_; }
    void setIntervals(const Intervals& intervals) { intervals_ = intervals; }

    // How a recording-box command's answer reads.
    static Link::Report clockReport(const QStringList& fields, const QDateTime& now);
    static Link::Outcome commandOutcome(Kind kind, int answerErrors);

private:
    void prepare(qsizetype bufferSize, qsizetype fieldCapacity, int timeoutMs);
    void runCommand(Kind kind, const QString& port, const QByteArray& frame, int limitMs);
    void openPort(const QString& port, quint32 baud);
    void sendAfterSettling(const QByteArray& frame, bool download);
    void send(const QByteArray& frame);
    void onDataReceived(const QByteArray& chunk);
    void onLineQuiet();
    void onNoAnswer();
    // Gives the window back and makes the exchange idle; returns the kind it was.
    Kind end();

    ExchangeHost& host_;
    Intervals intervals_;
    TComm port_;
    QTimer quietTimer_;
    QTimer noAnswerTimer_;
    QTimer settleTimer_;
    Kind kind_ = Idle;
    QByteArray received_;
    qsizetype capacity_ = 0;
    qsizetype fieldCapacity_ = 0;
    int answerErrorCount_ = 0;
    QByteArray pendingFrame_;
    bool pendingDownload_ = false;
    bool stopping_ = false;
};
