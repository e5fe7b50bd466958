#pragma once
// The read and write threads of a serial port and the notices they post to the
// component on the UI thread.
#include <QByteArray>
#include <QEvent>
#include <atomic>
#include <memory>
#include <thread>

class QObject;

// A notice from a port thread. A received chunk travels inside its notice: whoever
// holds the notice owns the bytes, and deleting an undelivered notice frees them.
class CommNotice : public QEvent {
public:
    enum Code { ReceiveData = 1, ReceiveError, RequestHangup, ModemStateChange, SendDataEmpty };

    static QEvent::Type eventType();
    CommNotice(Code code, quint32 value, QByteArray chunk);
    ~CommNotice() override;

    const Code code;
    const quint32 value; // line-error flags or modem bits
    QByteArray chunk;
};

// Posts a notice to target, which lives on the UI thread; callable from any thread.
void commPost(QObject* target, CommNotice::Code code, quint32 value = 0, QByteArray chunk = {});
// The target calls this on entering its event handler, before it reads the event.
void commTakeOver(QObject* target);

// The values the setters may change while the threads run.
struct CommShared {
    std::atomic<quint32> readIntervalTimeout{100};
    std::atomic<quint32> readTotalTimeoutMultiplier{0};
    std::atomic<quint32> readTotalTimeoutConstant{0};
    std::atomic<quint32> writeTotalTimeoutMultiplier{0};
    std::atomic<quint32> writeTotalTimeoutConstant{0};
    std::atomic<bool> ignoreNullChar{false};
};

// What each thread is given at creation; none of it changes while the thread runs.
struct CommThreadArgs {
    int port;       // the open terminal, non-blocking
    int closeEvent; // readable once the threads are to end; never reset while they run
    QObject* target;
    const CommShared* shared;
};

// Reads the port and posts each chunk: at most kChunkSize bytes, ended early when
// the line has been quiet for ReadIntervalTimeout ms. Watches line errors and modem
// lines where the driver counts them. The owner signals the close event before
// destroying it; the destructor waits for the thread.
class TReadThread {
public:
    static constexpr int kChunkSize = 2048;

    // Null when the thread cannot be created.
    static std::unique_ptr<TReadThread> start(const CommThreadArgs& args);
    ~TReadThread();
    TReadThread(const TReadThread&) = delete;
    TReadThread& operator=(const TReadThread&) = delete;

private:
    explicit TReadThread(const CommThreadArgs& args) : args_(args) {}
    void run();
    void loop();
    void deliver(const char* data, int count);

    CommThreadArgs args_;
    std::thread thread_;
};

// Writes the blocks queued by post() in order. The queue is a pipe that carries
// one pointer per request, so each block belongs to exactly one thread at a time.
// Posts SendDataEmpty whenever the queue runs dry after a write (and once at start).
// The owner signals the close event before destroying it; the destructor waits for
// the thread and frees the requests it left behind.
class TWriteThread {
public:
    // Null when the queue or the thread cannot be created.
    static std::unique_ptr<TWriteThread> start(const CommThreadArgs& args);
    ~TWriteThread();
    TWriteThread(const TWriteThread&) = delete;
    TWriteThread& operator=(const TWriteThread&) = delete;

    // False when the thread has ended or the queue is full; the block is then freed.
    bool post(std::unique_ptr<QByteArray> block);

private:
    TWriteThread(const CommThreadArgs& args, int queueRead, int queueWrite)
        : args_(args), queueRead_(queueRead), queueWrite_(queueWrite) {}
    void run();
    void loop();
    bool writeBlock(const QByteArray& block);

    CommThreadArgs args_;
    int queueRead_;
    int queueWrite_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};
