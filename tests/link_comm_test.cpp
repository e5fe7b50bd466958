// The serial port component against real pseudo-terminals: the component opens the
// slave side by its path, and the test plays the instrument on the master side.
#include "link/CommLine.h"
#include "link/TComm.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryFile>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer builds are recognised by GCC's predefined macro or, for Clang, by the
// thread_sanitizer feature test; either sets the same flag.
#define COMM_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define COMM_TEST_TSAN 1
#endif
#endif
#ifdef COMM_TEST_TSAN
// QtTest's watchdog thread is stopped through Qt's own wait primitives, which
// ThreadSanitizer cannot see into; its teardown would be reported as a race. The
// component uses neither QWaitCondition nor condition variables.
extern "C" const char* __tsan_default_suppressions() {
    // ThreadSanitizer reads this string as suppression rules, one per line, each a report kind and
    // a symbol pattern.
    return "race:QWaitCondition\n"
           "race:pthread_cond_wait\n";
}
#endif

namespace {
// One pseudo-terminal. The test keeps the slave descriptor to read the line
// settings back; the component opens the slave again by its path.
struct Pty {
    // The value -1 marks a closed descriptor; closeMaster and the destructor rely on it.
    int master = -1;
    int slave = -1;
    QString name;

    Pty() {
        // openpty takes no buffer size and writes the slave's path here, so the buffer must be
        // larger than any such path.
        char path[256] = {};
        if (::openpty(&master, &slave, path, nullptr, nullptr) != 0)
            qFatal("openpty failed: %s", strerror(errno));
        // The component opens this path itself, so the test and the component reach the same
        // slave.
        name = QString::fromLocal8Bit(path);
    }
    ~Pty() {
        closeMaster();
        ::close(slave);
    }
    void closeMaster() {
        if (master >= 0)
            ::close(master);
        // Reset after closing so the destructor does not close the master again after a test has
        // already closed it.
        master = -1;
    }

    void send(const QByteArray& bytes) const {
        const char* next = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            // write may accept fewer bytes than asked; the loop advances by what was taken and
            // writes the rest.
            const ssize_t put = ::write(master, next, size_t(left));
            if (put < 0 && errno == EINTR)
                continue;
            // On failure QVERIFY2 records it and returns from send, so the rest of the bytes are
            // not written.
            QVERIFY2(put > 0, strerror(errno));
            next += put;
            left -= put;
        }
    }
    // What the component wrote: reads until count bytes came or the line stays
    // silent for quietMs.
    QByteArray receive(qsizetype count, int quietMs = 3000) const {
        QByteArray got;
        while (got.size() < count) {
            pollfd p{master, POLLIN, 0};
            // A timeout or poll error ends the loop, so the result can be shorter than count.
            if (::poll(&p, 1, quietMs) <= 0)
                break;
            char buffer[4096];
            // Each read takes up to 4096 bytes regardless of how many are still wanted, so the
            // result can also exceed count.
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, n);
        }
        return got;
    }
    termios slaveTermios() const {
        termios t{};
        ::tcgetattr(slave, &t);
        return t;
    }
};

// Records every event of a component.
struct Events {
    QList<QByteArray> chunks;
    int hangups = 0;
    int sendEmpty = 0;

    explicit Events(TComm& comm) {
        QObject::connect(&comm, &TComm::dataReceived,
                         [this](const QByteArray& chunk) { chunks.append(chunk); });
        QObject::connect(&comm, &TComm::hangupRequested, [this] { ++hangups; });
        QObject::connect(&comm, &TComm::sendQueueEmpty, [this] { ++sendEmpty; });
    }
    // Chunks are joined with no separator, giving the whole received stream whatever the chunk
    // boundaries.
    QByteArray all() const { return chunks.join(); }
    // Chunk lengths in arrival order, for tests that check where the component split the input.
    QList<int> sizes() const {
        QList<int> s;
        for (const QByteArray& c : chunks)
            s.append(int(c.size()));
        return s;
    }
};

// The line settings the main window gives its component.
void likeComm1(TComm& comm, const QString& name) {
    comm.setPortName(name);
    comm.setOutxXonXoffFlow(false);
    comm.setInxXonXoffFlow(false);
    comm.setXonChar(0);
    comm.setXoffChar(0);
    // Tests that depend on gap timing override this 10 ms value after calling likeComm1.
    comm.setReadIntervalTimeout(10);
}

// The values 0 through 255 in order, including NUL, CR, LF and the flow-control codes that a
// cooked terminal would alter.
QByteArray everyByteValue() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

int openDescriptors() {
    // The listing may hold a descriptor of its own, so the count is only compared with another
    // count taken the same way.
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot).size());
}

// An empty string means the open succeeded; any exception other than ECommsError propagates to the
// test.
QString openFailure(TComm& comm) {
    try {
        comm.openPort();
    } catch (const ECommsError& e) {
        return QString::fromLatin1(e.what());
    }
    return QString();
}

// Uses up every descriptor but `spare` until destroyed, so that the component's
// open runs out of them at a chosen step.
class DescriptorSqueeze {
public:
    explicit DescriptorSqueeze(int spare) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        int highest = 0;
        for (const QString& e : QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot))
            highest = std::max(highest, e.toInt());
        rlimit lower = saved_;
        // Lowering the soft limit keeps the filling loop short; e.g. with descriptor 9 the highest
        // in use, the limit becomes 73 and filling stops at descriptor 72.
        lower.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, rlim_t(highest) + 64);
        ::setrlimit(RLIMIT_NOFILE, &lower);
        // open always returns the lowest free number, so this loop fills every gap below the limit
        // until open fails.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fillers_.append(fd);
        // Closing the last `spare` fillers leaves exactly that many descriptors free, because
        // every lower gap is already taken.
        for (int i = 0; i < spare && !fillers_.isEmpty(); ++i)
            ::close(fillers_.takeLast());
    }
    ~DescriptorSqueeze() {
        for (int fd : fillers_)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    QList<int> fillers_;
};
} // namespace

class CommTest : public QObject {
    Q_OBJECT
private slots:
    // --- opening -----------------------------------------------------------------

    void openFailureLeavesPortClosedAndReopenable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // Each row pairs a port name with the exact text of the ECommsError it must cause.
        QTest::newRow("absent device") << "/dev/no-such-port"
                                       << "Error opening serial port";
        QTest::newRow("absent bare name") << "no-such-port"
                                          << "Error opening serial port";
        // "FILE" is replaced by the temporary file's path at run time; the expected text ends in a
        // space and is compared exactly.
        QTest::newRow("regular file") << "FILE"
                                      << "File handle is not a comm handle ";
        QTest::newRow("device that is no terminal") << "/dev/null"
                                                    << "Cannot setup comm buffer";
        // A bare name is looked up under /dev, so this fails like /dev/null rather than like an
        // absent device.
        QTest::newRow("bare name under /dev") << "null"
                                              << "Cannot setup comm buffer";
    }
    void openFailureLeavesPortClosedAndReopenable() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        // The file is opened in every row so that the baseline count includes it.
        QTemporaryFile file;
        QVERIFY(file.open());
        if (name == "FILE")
            name = file.fileName();
        Pty pty;
        // The baseline is taken after the Pty exists, so the comparison counts only descriptors
        // the component opens.
        const int before = openDescriptors();
        TComm comm;
        Events events(comm);
        likeComm1(comm, name);

        QCOMPARE(openFailure(comm), text);
        QVERIFY(!comm.isOpen());
        // A failed open must release every descriptor it had taken on the way.
        QCOMPARE(openDescriptors(), before);

        // The same component must then open normally and deliver data.
        comm.setPortName(pty.name);
        QCOMPARE(openFailure(comm), QString());
        pty.send("abc");
        QVERIFY(TestSupport::waitFor([&] { return events.all() == "abc"; }));
    }

    void bareNameOpensDeviceUnderDev() {
        Pty pty;
        TComm comm;
        Events events(comm);
        // For example "/dev/pts/3" becomes "pts/3", which the component must resolve back under
        // /dev.
        likeComm1(comm, pty.name.mid(QStringLiteral("/dev/").size()));
        comm.openPort();
        pty.send("xyz");
        QVERIFY(TestSupport::waitFor([&] { return events.all() == "xyz"; }));
    }

    void openingOpenPortFailsAndKeepsItRunning() {
        Pty pty;
        TComm comm;
        Events events(comm);
        likeComm1(comm, pty.name);
        comm.openPort();
        // A second open is refused with this text; the running session keeps receiving and
        // sending.
        QCOMPARE(openFailure(comm), QString("This serial port already opened"));
        QVERIFY(comm.isOpen());
        pty.send("still here");
        QVERIFY(TestSupport::waitFor([&] { return events.all() == "still here"; }));
        QVERIFY(comm.sendBytes("ok", 2));
        QCOMPARE(pty.receive(2), QByteArray("ok"));
    }

    void portHeldByAnotherComponentIsInUse() {
        Pty pty;
        TComm first;
        TComm second;
        likeComm1(first, pty.name);
        likeComm1(second, pty.name);
        first.openPort();
        // While another component holds the slave, the open fails with the same text as an absent
        // device.
        QCOMPARE(openFailure(second), QString("Error opening serial port"));
        QVERIFY(!second.isOpen());
        // Once the first component closes, the port can be taken again.
        first.closePort();
        QCOMPARE(openFailure(second), QString());
    }

    void resourceShortageFailsCleanly_data() {
        QTest::addColumn<int>("spare");
        QTest::addColumn<QString>("text");
        // The device takes one descriptor, the close event one, the write queue two.
        QTest::newRow("no close event") << 1 << "Unable to create event";
        QTest::newRow("no write queue") << 2 << "Unable to create write thread";
        // With three spare, device and event take two, leaving one for a queue that needs two.
        QTest::newRow("half a write queue") << 3 << "Unable to create write thread";
    }
    void resourceShortageFailsCleanly() {
        QFETCH(int, spare);
        QFETCH(QString, text);
        Pty pty;
        TComm comm;
        Events events(comm);
        likeComm1(comm, pty.name);
        // The baseline is taken before the squeeze so the fillers, closed when its block ends, are
        // not counted.
        const int before = openDescriptors();
        // Nothing but the open runs while squeezed: sanitizer runtimes need a spare
        // descriptor for some of their checks, so the failure is read afterwards.
        std::exception_ptr failure;
        {
            DescriptorSqueeze squeeze(spare);
            try {
                comm.openPort();
            } catch (...) {
                // The exception is only stored here and examined after the limit is restored.
                failure = std::current_exception();
            }
        }
        // An open that succeeded under the squeeze leaves this empty and fails the test.
        QVERIFY(failure);
        try {
            // Rethrowing lets the text be compared; an exception that is not an ECommsError
            // escapes as a test error.
            std::rethrow_exception(failure);
        } catch (const ECommsError& e) {
            QCOMPARE(QString::fromLatin1(e.what()), text);
        }
        QVERIFY(!comm.isOpen());
        QCOMPARE(openDescriptors(), before);

        // The port was let go: this or any other component can take it.
        QCOMPARE(openFailure(comm), QString());
        pty.send("again");
        QVERIFY(TestSupport::waitFor([&] { return events.all() == "again"; }));
    }

    // --- receiving -------------------------------------------------------------------

    void everyByteValuePassesBothWaysUnchanged() {
        Pty pty;
        TComm comm;
        Events events(comm);
        likeComm1(comm, pty.name);
        comm.openPort();
        pty.send(everyByteValue());
        // Waiting for at least 256 bytes, then comparing exactly, also catches extra or altered
        // bytes.
        QVERIFY(TestSupport::waitFor([&] { return events.all().size() >= 256; }));
        QCOMPARE(events.all(), everyByteValue());

        // The temporary array dies once sendBytes returns, so the component must take its copy
        // during the call.
        QVERIFY(comm.sendBytes(everyByteValue().constData(), 256));
        QCOMPARE(pty.receive(256), everyByteValue());
    }

    void burstIsSplitInto2048ByteChunks_data() {
        QTest::addColumn<int>("burst");
        QTest::addColumn<QList<int>>("chunks");
        QTest::newRow("short") << 100 << QList<int>{100};
        QTest::newRow("exactly one chunk") << 2048 << QList<int>{2048};
        QTest::newRow("one byte over") << 2049 << QList<int>{2048, 1};
        // 5000 bytes split as 2048 + 2048 + 904.
        QTest::newRow("several") << 5000 << QList<int>{2048, 2048, 904};
    }
    void burstIsSplitInto2048ByteChunks() {
        QFETCH(int, burst);
        QFETCH(QList<int>, chunks);
        Pty pty;
        TComm comm;
        Events events(comm);
        likeComm1(comm, pty.name);
        // Generous, so that a busy machine cannot open a gap inside the burst.
        comm.setReadIntervalTimeout(500);
        comm.openPort();
        QByteArray bytes;
        for (int i = 0; i < burst; ++i)
            bytes.append(char(i * 7 + i / 256));
        pty.send(bytes);
        QVERIFY(TestSupport::waitFor([&] { return events.all().size() >= burst; }));
        QCOMPARE(events.sizes(), chunks);
        QCOMPARE(events.all(), bytes);
    }

    void shortGapsKeepOneChunk() {
        Pty pty;
        TComm comm;
        Events events(comm);
        likeComm1(comm, pty.name);
        comm.setReadIntervalTimeout(500);
        comm.openPort();
        QByteArray sent;
        // Ten pieces of 10 bytes, 5 ms apart, all well under the 500 ms interval, so one chunk of
        // 100 is expected.
        for (int i = 0; i < 10; ++i) {
            const QByteArray piece(10, char('a' + i));
            pty.send(piece);
            sent += piece;
            QThread::msleep(5);
        }
        QVERIFY(TestSupport::waitFor([&] { return events.all().size() >= 100; }));
        QCOMPARE(events.chunks, QList<QByteArray>{sent});
    }

    void quietLineEndsChunk() {
        Pty pty;
        TComm comm;
        Events events(comm);
        likeComm1(comm, pty.name);
        // The second send waits until the first chunk has arrived, so the gap between them always
        // exceeds 30 ms.
        comm.setReadIntervalTimeout(30);
        comm.openPort();
        pty.send("first");
        QVERIFY(TestSupport::waitFor([&] { return events.chunks.size() == 1; }));
        pty.send("second");
        QVERIFY(TestSupport::waitFor([&] { return events.chunks.size() == 2; }));
        QCOMPARE(events.chunks, (QList<QByteArray>{"first", "second"}));
    }

    void nullBytesDroppedWhenAsked() {
        Pty pty;
        TComm comm;
        Events events(comm);
        likeComm1(comm, pty.name);
        comm.setIgnoreNullChar(true);
        comm.openPort();
        pty.send(QByteArray("\0\0\0", 3)); // a chunk of nothing but NULs raises nothing
        // The pause lets the NUL-only input end as a chunk of its own before the next bytes
        // arrive.
        QThread::msleep(100);
        pty.send(QByteArray("a\0b\0\0c", 6));
        QVERIFY(TestSupport::waitFor([&] { return !events.chunks.isEmpty(); }));
        // NULs are removed inside the chunk, and no empty chunk is raised for the NUL-only input.
        QCOMPARE(events.chunks, QList<QByteArray>{"abc"});
    }

    void lostLineRequestsHangup() {
        Pty pty;
        TComm comm;
        Events events(comm);
        likeComm1(comm, pty.name);
        comm.openPort();
        // Closing the master hangs up the line the component is reading.
        pty.closeMaster();
        QVERIFY(TestSupport::waitFor([&] { return events.hangups > 0; }));
        comm.closePort();
        QVERIFY(!comm.isOpen());
    }

    // --- sending ---------------------------------------------------------------------

    void sendsQueuedBytesInOrder() {
        Pty pty;
        TComm comm;
        Events events(comm);
        likeComm1(comm, pty.name);
        // Sending on a closed port is refused.
        QVERIFY(!comm.sendBytes("x", 1)); // closed
        comm.openPort();
        // Opening raises exactly one sendQueueEmpty before anything is sent.
        QVERIFY(TestSupport::waitFor([&] { return events.sendEmpty == 1; })); // after start
        // A zero-length send is refused even on an open port.
        QVERIFY(!comm.sendBytes("x", 0));

        // The main window sends a frame one byte per call, reusing its buffer.
        const QByteArray frame("\x23\x1D\x1D\x1E\x21\x0D\x0F\xA0", 8);
        // One byte of storage is overwritten before each call, so each call must copy its byte
        // before returning.
        char buffer = 0;
        for (char c : frame) {
            buffer = c;
            QVERIFY(comm.sendBytes(&buffer, 1));
        }
        QCOMPARE(pty.receive(frame.size()), frame);
        // Draining the queued frame raises sendQueueEmpty again.
        QVERIFY(TestSupport::waitFor([&] { return events.sendEmpty >= 2; }));
    }

    void closingWithQueuedWritesAbandonsThem() {
        Pty pty;
        const int before = openDescriptors();
        TComm comm;
        Events events(comm);
        likeComm1(comm, pty.name);
        comm.openPort();
        QVERIFY(TestSupport::waitFor([&] { return events.sendEmpty == 1; }));
        // Nobody reads the master: the write thread stalls inside the first blocks
        // and the rest wait in its queue.
        const QByteArray block(65535, 'w');
        for (int i = 0; i < 8; ++i)
            QVERIFY(comm.sendBytes(block.constData(), quint16(block.size())));
        // Gives the write thread time to take the first block and stall on the full line.
        QThread::msleep(50);
        comm.closePort();
        QVERIFY(!comm.isOpen());
        QCOMPARE(openDescriptors(), before);
        QTest::qWait(50);
        // Abandoned writes never raise sendQueueEmpty; the count stays at the one from opening.
        QCOMPARE(events.sendEmpty, 1);
        QVERIFY(!comm.sendBytes("x", 1));

        // The next session starts clean.
        pty.receive(8 * 65535, 100);
        comm.openPort();
        QVERIFY(comm.sendBytes("next", 4));
        // Leftovers of the abandoned blocks may still arrive first, so only the end is checked.
        QVERIFY(pty.receive(1 << 20, 300).endsWith("next"));
    }

    // --- closing and destroying --------------------------------------------------

    void closedSessionRaisesNoLateEvents() {
        Pty pty;
        TComm comm;
        Events events(comm);
        likeComm1(comm, pty.name);
        comm.openPort();
        QVERIFY(TestSupport::waitFor([&] { return events.sendEmpty == 1; }));
        pty.send("late");
        QThread::msleep(300); // the chunk is posted but not yet handled
        comm.closePort();
        comm.closePort(); // closing a closed port does nothing
        QTest::qWait(50);
        // The chunk read before closing must never reach the dataReceived handler.
        QVERIFY(events.chunks.isEmpty());
    }

    void destroyingOpenComponentStopsItsThreads() {
        Pty pty;
        const int before = openDescriptors();
        // Held by pointer so it can be destroyed in the middle of the test while open.
        auto comm = std::make_unique<TComm>();
        likeComm1(*comm, pty.name);
        int chunks = 0;
        QObject::connect(comm.get(), &TComm::dataReceived, [&] { ++chunks; });
        comm->openPort();
        QVERIFY(comm->sendBytes("pending", 7));
        pty.send("unread");
        // msleep runs no event loop, so nothing reaches the lambda before the component is
        // destroyed.
        QThread::msleep(100);
        // Destroyed while open, with a write pending and input unread.
        comm.reset();
        QCOMPARE(openDescriptors(), before);
        pty.send("after");
        QTest::qWait(50);
        // Neither the chunk read before destruction nor the bytes sent after it may reach the
        // lambda.
        QCOMPARE(chunks, 0);

        TComm next;
        likeComm1(next, pty.name);
        // Destruction released the port, so a new component can open it.
        QCOMPARE(openFailure(next), QString());
    }

    // --- line settings -----------------------------------------------------------

    void lineSettingsReachTheTerminal_data() {
        QTest::addColumn<quint32>("baud");
        QTest::addColumn<bool>("ctsFlow");
        QTest::addColumn<TRtsControl>("rts");
        QTest::addColumn<bool>("xonXoff");
        QTest::addColumn<bool>("parityCheck");
        QTest::newRow("the main window's line")
            << 9600u << false << TRtsControl::RtsEnable << false << false;
        QTest::newRow("inclinometer speed")
            << 19200u << false << TRtsControl::RtsEnable << false << false;
        QTest::newRow("CTS output flow")
            << 115200u << true << TRtsControl::RtsEnable << false << false;
        QTest::newRow("RTS handshake")
            << 9600u << false << TRtsControl::RtsHandshake << false << false;
        QTest::newRow("XON/XOFF both ways")
            << 38400u << false << TRtsControl::RtsEnable << true << false;
        QTest::newRow("parity checked")
            << 4800u << false << TRtsControl::RtsEnable << false << true;
        QTest::newRow("rate without a speed code")
            << 250000u << false << TRtsControl::RtsEnable << false << false;
    }
    void lineSettingsReachTheTerminal() {
        QFETCH(quint32, baud);
        QFETCH(bool, ctsFlow);
        QFETCH(TRtsControl, rts);
        QFETCH(bool, xonXoff);
        QFETCH(bool, parityCheck);
        Pty pty;
        TComm comm;
        likeComm1(comm, pty.name);
        comm.setBaudRate(baud);
        comm.setOutxCtsFlow(ctsFlow);
        comm.setRtsControl(rts);
        comm.setOutxXonXoffFlow(xonXoff);
        comm.setInxXonXoffFlow(xonXoff);
        comm.setXonChar(17);
        comm.setXoffChar(19);
        comm.setParityCheck(parityCheck);
        comm.openPort();

        const termios t = pty.slaveTermios();
        QCOMPARE(commReadBaud(pty.slave), baud);
        // CTS output flow and RTS handshake both map onto the single CRTSCTS flag.
        QCOMPARE((t.c_cflag & CRTSCTS) != 0, ctsFlow || rts == TRtsControl::RtsHandshake);
        QCOMPARE((t.c_iflag & IXON) != 0, xonXoff);
        QCOMPARE((t.c_iflag & IXOFF) != 0, xonXoff);
        // The start and stop characters are written even when XON/XOFF flow is off.
        QCOMPARE(int(t.c_cc[VSTART]), 17);
        QCOMPARE(int(t.c_cc[VSTOP]), 19);
        QCOMPARE((t.c_iflag & INPCK) != 0, parityCheck);
        // Raw binary line: nothing edited, echoed, translated or turned into signals.
        QCOMPARE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
        QCOMPARE(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXANY), tcflag_t(0));
        QCOMPARE(t.c_oflag & OPOST, tcflag_t(0));
        // CREAD enables the receiver and CLOCAL makes the line ignore modem control signals.
        QCOMPARE(t.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
    }

    // Pseudo-terminals force 8 data bits, no parity and one stop bit whatever they
    // are asked, so the record the component writes is checked before it goes out.
    void frameSettingsMapOntoTerminalRecord_data() {
        QTest::addColumn<TByteSize>("size");
        QTest::addColumn<TParity>("parity");
        QTest::addColumn<TStopBits>("stop");
        QTest::addColumn<tcflag_t>("expected");
        QTest::newRow("8N1") << TByteSize::_8 << TParity::None << TStopBits::_1 << tcflag_t(CS8);
        QTest::newRow("7E1") << TByteSize::_7 << TParity::Even << TStopBits::_1
                             << tcflag_t(CS7 | PARENB);
        QTest::newRow("8O2") << TByteSize::_8 << TParity::Odd << TStopBits::_2
                             << tcflag_t(CS8 | PARENB | PARODD | CSTOPB);
        // Mark parity is CMSPAR with PARODD, space parity CMSPAR without it.
        QTest::newRow("6 mark 1") << TByteSize::_6 << TParity::Mark << TStopBits::_1
                                  << tcflag_t(CS6 | PARENB | CMSPAR | PARODD);
        QTest::newRow("7 space 2") << TByteSize::_7 << TParity::Space << TStopBits::_2
                                   << tcflag_t(CS7 | PARENB | CMSPAR | CSTOPB);
        // termios has no 1.5 stop bits; it maps onto CSTOPB like two stop bits.
        QTest::newRow("5N1.5") << TByteSize::_5 << TParity::None << TStopBits::_1_5
                               << tcflag_t(CS5 | CSTOPB);
    }
    void frameSettingsMapOntoTerminalRecord() {
        QFETCH(TByteSize, size);
        QFETCH(TParity, parity);
        QFETCH(TStopBits, stop);
        QFETCH(tcflag_t, expected);
        CommLineSettings s;
        s.byteSize = size;
        s.parity = parity;
        s.stopBits = stop;
        termios t{};
        // Whatever the driver had before must not leak through.
        t.c_cflag = CS5 | PARENB | PARODD | CMSPAR | CSTOPB;
        commMapLine(t, s);
        QCOMPARE(t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), expected);
    }

    void settersWhileOpen() {
        Pty first;
        Pty second;
        TComm comm;
        Events events(comm);
        likeComm1(comm, first.name);
        comm.openPort();
        // Line settings apply at once...
        comm.setBaudRate(19200);
        // A changed rate is written to the open terminal without reopening.
        QCOMPARE(commReadBaud(first.slave), 19200u);
        comm.setInxXonXoffFlow(true);
        QVERIFY(first.slaveTermios().c_iflag & IXOFF);
        // ...the port name at the next open.
        comm.setPortName(second.name);
        first.send("one");
        QVERIFY(TestSupport::waitFor([&] { return events.all() == "one"; }));
        comm.closePort();
        comm.openPort();
        second.send("two");
        QVERIFY(TestSupport::waitFor([&] { return events.all() == "onetwo"; }));
        // The rate set during the first session carries over to the next open.
        QCOMPARE(commReadBaud(second.slave), 19200u);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(CommTest)
#include "link_comm_test.moc"
