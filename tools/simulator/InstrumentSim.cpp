/*
 * Simulates an instrument on a pseudo-terminal. start() opens a pty pair, makes the instrument's
 * side raw and the master non-blocking, and launches run() on a thread. run() waits on the master
 * and a wake pipe and appends incoming bytes to received_ and pending_ under mutex_. It then lets
 * takeCommand() cut complete frames from pending_ and build answers, which send() writes back with
 * the configured delay, chunking and fault. stop() signals the wake pipe, joins the thread, and
 * only then closes descriptors and removes the symlink; the accessors copy shared state under
 * mutex_ so callers can read it while the thread runs.
 */
#include "InstrumentSim.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
// takeCommand compares the first four pending bytes with these to accept a tester or inclinometer
// download frame.
const simgen::Bytes kDownloadHead{0x23, 0x1D, 0x1D, 0x1E};

// Local time as 14 digits, year down to second; the 16-byte buffer holds those plus the
// terminating NUL.
std::string nowDigits() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
    return buf;
}

bool isDigit(std::uint8_t b) {
    return b >= '0' && b <= '9';
}
} // namespace

// An empty clock_ means boxClock() and the 'D' command fall back to nowDigits().
InstrumentSim::InstrumentSim(Options options) : options_(std::move(options)) {
    clock_ = options_.boxClock;
}

// Joining here matters: destroying a still-joinable std::thread terminates the program, and run()
// uses members that are about to be destroyed.
InstrumentSim::~InstrumentSim() {
    stop();
}

bool InstrumentSim::start() {
    char name[256] = {};
    // openpty writes the slave device path into name, which becomes portPath().
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        error_ = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    // Never block on a full line: stop() must be able to end the thread even when
    // the application stopped reading in the middle of an answer.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // The instrument's side is a plain byte pipe too.
    termios tio{};
    // Raw mode turns off echo and line editing, so command bytes reach the master unchanged.
    tcgetattr(slave_, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave_, TCSANOW, &tio);
    slavePath_ = name;
    // Writing one byte to wake_[1] makes the indefinite poll in run() return, so stop() can end
    // the thread when no data is arriving.
    if (pipe2(wake_, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Set before the thread starts so run()'s loop is entered.
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
}

void InstrumentSim::stop() {
    // exchange lets only the first stop() write the wake byte; later calls, including the
    // destructor's, go straight to join and cleanup.
    if (running_.exchange(false)) {
        char b = 0;
        (void)!write(wake_[1], &b, 1);
    }
    if (thread_.joinable())
        thread_.join();
    // Descriptors are closed only after the join, so the thread never touches a closed one;
    // resetting them to -1 makes a repeated stop() harmless.
    for (int* fd : {&master_, &slave_, &wake_[0], &wake_[1]})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    if (!link_.empty()) {
        ::unlink(link_.c_str());
        link_.clear();
    }
}

// Any existing entry at linkPath is removed first so symlink does not fail on an old link;
// slavePath_ is empty until start() succeeds.
bool InstrumentSim::linkAs(const std::string& linkPath) {
    ::unlink(linkPath.c_str());
    if (::symlink(slavePath_.c_str(), linkPath.c_str()) != 0) {
        error_ = "symlink " + linkPath + ": " + std::strerror(errno);
        return false;
    }
    link_ = linkPath;
    return true;
}

simgen::Bytes InstrumentSim::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::string InstrumentSim::lastCommand() const {
    std::lock_guard lock(mutex_);
    return lastCommand_;
}

simgen::Answer InstrumentSim::lastAnswer() const {
    std::lock_guard lock(mutex_);
    return lastAnswer_;
}

std::string InstrumentSim::boxClock() const {
    std::lock_guard lock(mutex_);
    return clock_.empty() ? nowDigits() : clock_;
}

void InstrumentSim::run() {
    std::uint8_t buf[4096];
    while (running_) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Checked before the master so stop() wins even when data is waiting.
        if (fds[1].revents)
            break;
        if (!(fds[0].revents & POLLIN)) {
            // The application has no handle on the port right now (POLLHUP on a
            // pty master): wait a little instead of spinning.
            poll(fds + 1, 1, 20);
            continue;
        }
        const ssize_t n = ::read(master_, buf, sizeof buf);
        // With the master non-blocking, a read can return nothing; the loop simply polls again.
        if (n <= 0)
            continue;
        simgen::Answer answer;
        bool recognised = false;
        {
            std::lock_guard lock(mutex_);
            received_.insert(received_.end(), buf, buf + n);
            pending_.insert(pending_.end(), buf, buf + n);
        }
        // Drains every complete command from this read; takeCommand returns false once only a
        // partial frame, or nothing, remains.
        while (true) {
            {
                std::lock_guard lock(mutex_);
                if (!takeCommand(answer, recognised))
                    break;
            }
            // Skipped junk and commands for another instrument get no answer, but parsing
            // continues.
            if (!recognised)
                continue;
            {
                // The line as the application set it up for this command: a pty's two
                // ends share one set of terminal settings.
                termios t{};
                if (::tcgetattr(slave_, &t) == 0) {
                    std::lock_guard lock(mutex_);
                    line_ = t;
                    hasLine_ = true;
                }
            }
            // Counted before send(), so answers swallowed by Fault::Silence still count.
            ++answered_;
            send(answer.bytes);
        }
    }
}

std::optional<termios> InstrumentSim::lineAtLastCommand() const {
    std::lock_guard lock(mutex_);
    if (!hasLine_)
        return std::nullopt;
    return line_;
}

bool InstrumentSim::takeCommand(simgen::Answer& answer, bool& recognised) {
    auto& p = pending_;
    recognised = false;
    // Drop bytes that cannot start a frame.
    size_t start = 0;
    // Discards everything before the first 0x23; with none, pending_ empties and false is
    // returned.
    while (start < p.size() && p[start] != 0x23)
        ++start;
    p.erase(p.begin(), p.begin() + long(start));
    if (p.empty())
        return false;
    const auto take = [&](size_t n) { p.erase(p.begin(), p.begin() + long(n)); };
    const Instrument inst = options_.instrument;

    // A 0x1D second byte marks a download frame; anything else is parsed as a recording-box frame.
    if (p.size() >= 2 && p[1] == 0x1D) {
        if (p.size() < 6)
            return false;
        // On a bad head only one byte is dropped, so the next pass rescans from the following
        // 0x23.
        if (!std::equal(kDownloadHead.begin(), kDownloadHead.end(), p.begin())) {
            take(1);
            return true;
        }
        if (p[4] == 0x21 && p[5] == 0x0D) { // tester: count in two bytes
            if (p.size() < 8)
                return false;
            // Big-endian count: bytes 0x0F 0xA0 give 15*256+160 = 4000.
            int count = p[6] * 256 + p[7];
            take(8);
            lastCommand_ = "tester " + std::to_string(count);
            if (inst != Instrument::Tester)
                return true;
            // Zero, 4000 or more, or more than the device holds all mean everything: with records
            // = 50, 20 stays 20 but 4000 and 100 become 50.
            if (count == 0 || count >= 4000 || count > options_.records)
                count = options_.records;
            answer = options_.siteData ? simgen::siteSensorAnswer(count)
                                       : simgen::sensorAnswer(options_.seed, count);
            recognised = true;
            lastAnswer_ = answer;
            return true;
        }
        // Inclinometer: the count typed, in ASCII, up to "!".
        size_t end = 5;
        while (end < p.size() && p[end] != 0x21)
            ++end;
        // Without a "!" the frame waits for more bytes, but past 32 bytes one byte is dropped so a
        // malformed frame cannot stall parsing forever.
        if (end >= p.size())
            return p.size() < 32 ? false : (take(1), true);
        std::string digits(p.begin() + 5, p.begin() + long(end));
        const bool surveys = p[4] == 0x23;
        take(end + 1);
        int count = 0;
        // Non-digit characters are skipped, so "2x0" counts as 20.
        for (char c : digits)
            count = isDigit(std::uint8_t(c)) ? count * 10 + (c - '0') : count;
        lastCommand_ = (surveys ? "surveys " : "sensors ") + digits;
        if (inst != Instrument::Inclinometer)
            return true;
        if (surveys) {
            if (count == 0 || count > options_.surveys)
                count = options_.surveys;
            answer = options_.siteData ? simgen::siteSurveyAnswer(count, 2026)
                                       : simgen::surveyAnswer(options_.seed, count,
                                                              simgen::Probe::Sliding, 2, 2026);
        } else {
            if (count == 0 || count > options_.records)
                count = options_.records;
            answer = options_.siteData ? simgen::siteSensorAnswer(count)
                                       : simgen::sensorAnswer(options_.seed, count);
        }
        recognised = true;
        lastAnswer_ = answer;
        return true;
    }

    // Recording box: "#00000000" letter [14 digits] check "!".
    if (p.size() < 12)
        return false;
    if (!std::equal(p.begin() + 1, p.begin() + 9, std::string(8, '0').begin())) {
        take(1);
        return true;
    }
    const char letter = char(p[9]);
    const size_t params = letter == 'Z' ? 14 : 0;
    if (p.size() < 12 + params)
        return false;
    const std::string digits(p.begin() + 10, p.begin() + 10 + long(params));
    take(12 + params);
    lastCommand_ = std::string("box ") + letter + digits;
    if (inst != Instrument::RecordingBox)
        return true;
    switch (letter) {
    case 'B':
        // After 'G', 'B' returns an empty text answer instead of readings.
        answer = cleared_ ? simgen::Answer{simgen::encodeTextAnswer({}), {}, {}, 0}
                          : simgen::boxAnswer(options_.seed, options_.records);
        break;
    case 'D':
        answer.bytes = simgen::encodeTextAnswer({clock_.empty() ? nowDigits() : clock_});
        break;
    case 'Z':
        // The digits are stored unchecked, and later 'D' answers and boxClock() report them.
        clock_ = digits;
        answer.bytes = simgen::encodeTextAnswer({"OK"});
        break;
    case 'G':
        cleared_ = true;
        answer.bytes = simgen::encodeTextAnswer({"OK"});
        break;
    // An unknown letter is consumed and left unanswered.
    default:
        return true;
    }
    recognised = true;
    lastAnswer_ = answer;
    return true;
}

void InstrumentSim::send(const simgen::Bytes& original) {
    // Faults alter a copy, so lastAnswer_ keeps the unaltered bytes.
    simgen::Bytes bytes = original;
    size_t end = bytes.size();
    switch (options_.fault) {
    case Fault::None:
        break;
    case Fault::Silence:
        return;
    case Fault::NoDollar:
        if (!bytes.empty() && bytes[0] == '$')
            bytes.erase(bytes.begin());
        end = bytes.size();
        break;
    case Fault::StopHalf:
    case Fault::DropLine:
        end = bytes.size() / 2;
        break;
    case Fault::BadCheck:
        if (!bytes.empty() && bytes[0] == '$') {
            for (auto& b : bytes)
                if (b >= 0x80) {
                    // Bumps the first byte at or above 0x80, wrapping 0xFF to 0x80 so it stays in
                    // that range; other answers get their middle byte flipped instead.
                    b = std::uint8_t(b == 0xFF ? 0x80 : b + 1);
                    break;
                }
        } else if (bytes.size() > 2) {
            bytes[bytes.size() / 2] ^= 0x5A;
        }
        break;
    }
    // Sleeps in 10 ms steps so stop() is not held up; delayMs = 25 sleeps three times, about 30
    // ms.
    for (int waited = 0; waited < options_.delayMs && running_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // With chunk = 0 the whole answer is one write; with end = 10 and chunk = 4 the writes are 4,
    // 4 and 2 bytes.
    const size_t chunk = options_.chunk > 0 ? size_t(options_.chunk) : end;
    for (size_t at = 0; at < end && running_; at += chunk) {
        const size_t n = std::min(chunk, end - at);
        size_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(master_, bytes.data() + at + done, n - done);
            if (w < 0) {
                // EAGAIN means the application is not reading; waiting up to 50 ms for room and
                // rechecking running_ keeps stop() able to end the thread.
                if ((errno == EINTR || errno == EAGAIN) && running_) {
                    pollfd out{master_, POLLOUT, 0};
                    poll(&out, 1, 50);
                    continue;
                }
                return;
            }
            done += size_t(w);
        }
        // The gap goes only between chunks, never after the last.
        if (options_.gapMs > 0 && at + n < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(options_.gapMs));
    }
    // Closing both ends and clearing running_ ends run()'s loop; stop() then writes no wake byte
    // and skips the descriptors already set to -1.
    if (options_.fault == Fault::DropLine) {
        // Hang up: the application's side sees the line go away.
        ::close(slave_);
        slave_ = -1;
        ::close(master_);
        master_ = -1;
        running_ = false;
    }
}
