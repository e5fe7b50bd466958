#include "CommThreads.h"

#include <QCoreApplication>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <linux/serial.h>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
#define COMM_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define COMM_TSAN 1
#endif
#endif
#ifdef COMM_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often the driver's line-error and modem counters are compared.
constexpr milliseconds kLineWatchPeriod{100};
// An interval of this value with no total timeout: a read returns what has arrived.
constexpr quint32 kReadAtOnce = 0xFFFFFFFFu;

// Reception has to keep up while the UI thread decodes: the threads ask for a
// little more than normal priority. Unprivileged processes may not, which is fine.
void raisePriority(int steps) {
    ::setpriority(PRIO_PROCESS, ::gettid(), -steps);
}

bool signalled(int closeEvent) {
    pollfd p{closeEvent, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

int msUntil(Clock::time_point deadline, Clock::time_point now) {
    if (deadline <= now)
        return 0;
    const auto ms = std::chrono::ceil<milliseconds>(deadline - now).count();
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// Line errors and modem-line changes from the interrupt counters that serial
// drivers keep. Terminals without them (pseudo-terminals) are not watched.
class LineWatch {
public:
    explicit LineWatch(int port) : port_(port) {
        supported_ = ::ioctl(port_, TIOCGICOUNT, &last_) == 0;
    }
    bool supported() const { return supported_; }

    void check(QObject* target) {
        serial_icounter_struct now{};
        if (::ioctl(port_, TIOCGICOUNT, &now) != 0)
            return;
        quint32 errors = 0;
        if (now.buf_overrun != last_.buf_overrun)
            errors |= 0x0001; // input buffer overflow
        if (now.overrun != last_.overrun)
            errors |= 0x0002; // character overrun
        if (now.parity != last_.parity)
            errors |= 0x0004;
        if (now.frame != last_.frame)
            errors |= 0x0008;
        if (now.brk != last_.brk)
            errors |= 0x0010;
        quint32 modem = 0;
        if (now.dcd != last_.dcd)
            modem |= 8; // carrier detect changed
        if (now.rng != last_.rng)
            modem |= 4; // ring
        last_ = now;
        if (errors != 0)
            commPost(target, CommNotice::ReceiveError, errors);
        if (modem != 0)
            commPost(target, CommNotice::ModemStateChange, modem);
    }

private:
    int port_;
    bool supported_ = false;
    serial_icounter_struct last_{};
};
} // namespace

// --- notices ---------------------------------------------------------------------

QEvent::Type CommNotice::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

CommNotice::CommNotice(Code code, quint32 value, QByteArray chunk)
    : QEvent(eventType()), code(code), value(value), chunk(std::move(chunk)) {}

CommNotice::~CommNotice() = default;

// Qt's posted-event queue is guarded by a lock that ThreadSanitizer cannot see, so
// the hand-over is declared to it: every post releases on the target, and the
// target acquires before it looks at an event (even at its type).
void commPost(QObject* target, CommNotice::Code code, quint32 value, QByteArray chunk) {
    auto* notice = new CommNotice(code, value, std::move(chunk));
#ifdef COMM_TSAN
    __tsan_release(target);
#endif
    QCoreApplication::postEvent(target, notice);
}

void commTakeOver([[maybe_unused]] QObject* target) {
#ifdef COMM_TSAN
    __tsan_acquire(target);
#endif
}

// --- read thread -----------------------------------------------------------------

// Creation failures are results, not exceptions: they happen when the system is
// short of resources, where the open is to fail quietly with its own text.
std::unique_ptr<TReadThread> TReadThread::start(const CommThreadArgs& args) {
    std::unique_ptr<TReadThread> reader(new TReadThread(args));
    try {
        reader->thread_ = std::thread([r = reader.get()] { r->run(); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return reader;
}

TReadThread::~TReadThread() {
    if (thread_.joinable())
        thread_.join();
}

void TReadThread::run() {
    raisePriority(2);
    try {
        loop();
    } catch (const std::exception&) { // out of memory for a chunk
        commPost(args_.target, CommNotice::RequestHangup);
    }
    ::tcflush(args_.port, TCIFLUSH);
}

void TReadThread::loop() {
    const CommShared& shared = *args_.shared;
    LineWatch watch(args_.port);
    auto nextWatch = Clock::now() + kLineWatchPeriod;
    char buffer[kChunkSize];
    int have = 0;
    auto readStart = Clock::now();
    Clock::time_point lastByte;
    const auto flush = [&] {
        deliver(buffer, have);
        have = 0;
        readStart = Clock::now();
    };

    for (;;) {
        // Checked on every pass, so that a steady stream cannot starve it.
        if (watch.supported() && Clock::now() >= nextWatch) {
            watch.check(args_.target);
            nextWatch = Clock::now() + kLineWatchPeriod;
        }
        const quint32 interval = shared.readIntervalTimeout.load(std::memory_order_relaxed);
        const quint64 total =
            quint64(shared.readTotalTimeoutMultiplier.load(std::memory_order_relaxed)) *
                kChunkSize +
            shared.readTotalTimeoutConstant.load(std::memory_order_relaxed);
        if (have > 0 && interval == kReadAtOnce && total == 0) {
            flush();
            continue;
        }

        // Without a limit the first byte is awaited for ever; after it the chunk
        // ends when the line has been quiet for the interval, and in any case when
        // the total time for one read is up.
        std::optional<Clock::time_point> deadline;
        const auto until = [&](Clock::time_point t) {
            if (!deadline || t < *deadline)
                deadline = t;
        };
        if (have > 0 && interval != 0)
            until(lastByte + milliseconds(interval));
        if (total != 0)
            until(readStart + milliseconds(total));
        if (watch.supported())
            until(nextWatch);

        pollfd fds[2] = {{args_.closeEvent, POLLIN, 0}, {args_.port, POLLIN, 0}};
        const int ready = ::poll(fds, 2, deadline ? msUntil(*deadline, Clock::now()) : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            commPost(args_.target, CommNotice::RequestHangup);
            return;
        }
        if (fds[0].revents != 0)
            return;
        if (fds[1].revents & POLLNVAL)
            return;
        if (fds[1].revents != 0) {
            const ssize_t got = ::read(args_.port, buffer + have, size_t(kChunkSize - have));
            if (got > 0) {
                have += int(got);
                lastByte = Clock::now();
                if (have == kChunkSize)
                    flush();
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            // The line is gone (device removed, hung up): hand over what came before.
            if (have > 0)
                flush();
            if (!(got < 0 && errno == EBADF))
                commPost(args_.target, CommNotice::RequestHangup);
            return;
        }

        const auto now = Clock::now();
        if (have > 0 && interval != 0 && now >= lastByte + milliseconds(interval))
            flush();
        else if (total != 0 && now >= readStart + milliseconds(total)) {
            // An empty read is simply issued again.
            if (have > 0)
                flush();
            else
                readStart = now;
        }
    }
}

void TReadThread::deliver(const char* data, int count) {
    QByteArray chunk;
    if (args_.shared->ignoreNullChar.load(std::memory_order_relaxed)) {
        chunk.reserve(count);
        for (int i = 0; i < count; ++i)
            if (data[i] != 0)
                chunk.append(data[i]);
        if (chunk.isEmpty())
            return;
    } else {
        chunk = QByteArray(data, count);
    }
    commPost(args_.target, CommNotice::ReceiveData, 0, std::move(chunk));
}

// --- write thread ----------------------------------------------------------------

std::unique_ptr<TWriteThread> TWriteThread::start(const CommThreadArgs& args) {
    int queue[2];
    if (::pipe2(queue, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    std::unique_ptr<TWriteThread> writer(new TWriteThread(args, queue[0], queue[1]));
    try {
        writer->thread_ = std::thread([w = writer.get()] { w->run(); });
    } catch (const std::system_error&) {
        return nullptr; // the destructor closes the queue
    }
    return writer;
}

TWriteThread::~TWriteThread() {
    if (thread_.joinable())
        thread_.join();
    QByteArray* left = nullptr;
    while (::read(queueRead_, &left, sizeof left) == ssize_t(sizeof left))
        delete left;
    ::close(queueRead_);
    ::close(queueWrite_);
}

bool TWriteThread::post(std::unique_ptr<QByteArray> block) {
    if (!running_.load(std::memory_order_relaxed))
        return false;
    QByteArray* raw = block.get();
    for (;;) {
        // A pointer is far below PIPE_BUF, so it goes into the pipe whole or not at all.
        const ssize_t put = ::write(queueWrite_, &raw, sizeof raw);
        if (put == ssize_t(sizeof raw)) {
            (void)block.release(); // now the write thread's
            return true;
        }
        if (put < 0 && errno == EINTR)
            continue;
        return false;
    }
}

void TWriteThread::run() {
    raisePriority(1);
    try {
        loop();
    } catch (const std::exception&) {
        commPost(args_.target, CommNotice::RequestHangup);
    }
    running_.store(false, std::memory_order_relaxed);
    ::tcflush(args_.port, TCOFLUSH);
}

void TWriteThread::loop() {
    bool wroteSinceNotice = true; // so that one notice follows the start
    for (;;) {
        QByteArray* raw = nullptr;
        const ssize_t got = ::read(queueRead_, &raw, sizeof raw);
        if (got == ssize_t(sizeof raw)) {
            std::unique_ptr<QByteArray> block(raw);
            if (signalled(args_.closeEvent) || !writeBlock(*block))
                return;
            wroteSinceNotice = true;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (!(got < 0 && errno == EAGAIN)) {
            commPost(args_.target, CommNotice::RequestHangup);
            return;
        }

        if (wroteSinceNotice) {
            commPost(args_.target, CommNotice::SendDataEmpty);
            wroteSinceNotice = false;
        }
        pollfd fds[2] = {{args_.closeEvent, POLLIN, 0}, {queueRead_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            commPost(args_.target, CommNotice::RequestHangup);
            return;
        }
        if (fds[0].revents != 0)
            return;
        if (!(fds[1].revents & POLLIN)) {
            commPost(args_.target, CommNotice::RequestHangup);
            return;
        }
    }
}

// A block is written whole, however many writes the driver needs. The write
// timeouts cannot cut it short: a timed-out write would only be issued again for
// the rest. Closing the port abandons it.
bool TWriteThread::writeBlock(const QByteArray& block) {
    const char* next = block.constData();
    size_t left = size_t(block.size());
    while (left > 0) {
        const ssize_t put = ::write(args_.port, next, left);
        if (put > 0) {
            next += put;
            left -= size_t(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && errno == EAGAIN) {
            pollfd fds[2] = {{args_.closeEvent, POLLIN, 0}, {args_.port, POLLOUT, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
                commPost(args_.target, CommNotice::RequestHangup);
                return false;
            }
            if (fds[0].revents != 0 || (fds[1].revents & POLLNVAL))
                return false;
            continue; // room, or an error that the next write reports
        }
        if (put < 0 && errno == EBADF)
            return false;
        commPost(args_.target, CommNotice::RequestHangup);
        return false;
    }
    return true;
}
