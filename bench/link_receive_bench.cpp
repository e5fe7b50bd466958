// Receiving a full download: 1,024,000 bytes written to a pseudo-terminal reach a
// receiver on the UI thread through the serial port component, chunk by chunk, and
// are appended to the exchange buffer as the main window's receive handler does.
// What counts is how busy the UI thread is meanwhile, compared with the time the
// same bytes take on the line at 19200 baud (10 bits a byte): 533 s.
//
// Reported per transfer:
//   Time (manual)  UI thread time inside the dispatch of the component's events
//                  (event delivery plus the receive handler)
//   ui_cpu_ms      the most CPU time of the UI thread during the transfer (wake-ups,
//                  event loop, dispatch, handler)
//   busy_pct_line  the larger of the two as a percentage of the line time;
//                  the target is below 1
#include "link/TComm.h"

#include "BenchMain.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <pty.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kDownloadBytes = 1024000;
constexpr double kLineSeconds = kDownloadBytes * 10.0 / 19200.0;

using Clock = std::chrono::steady_clock;

// Times every event delivered to one object.
class TimingApp : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    QObject* watched = nullptr;
    Clock::duration busy{};

    bool notify(QObject* receiver, QEvent* event) override {
        if (receiver != watched)
            return QCoreApplication::notify(receiver, event);
        const auto start = Clock::now();
        const bool result = QCoreApplication::notify(receiver, event);
        busy += Clock::now() - start;
        return result;
    }
};

// The receiving side of a download as the main window has it: one 32-bit element
// per byte, and the quiet-line timer restarted by every chunk.
class Receiver : public QObject {
public:
    std::vector<qint32> received = std::vector<qint32>(kDownloadBytes);
    int receivedCount = 0;
    int chunks = 0;
    QTimer quietTimer;
    QEventLoop* done = nullptr;

    Receiver() { quietTimer.setInterval(5000); }

    void onData(const QByteArray& chunk) {
        ++chunks;
        for (qsizetype i = 0; i < chunk.size() && receivedCount < kDownloadBytes; ++i)
            received[size_t(receivedCount++)] = quint8(chunk[i]);
        quietTimer.stop();
        quietTimer.start();
        if (receivedCount == kDownloadBytes && done)
            done->quit();
    }
};

double threadCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void BM_ReceiveDownload(benchmark::State& state) {
    auto* app = static_cast<TimingApp*>(QCoreApplication::instance());
    QByteArray download(kDownloadBytes, Qt::Uninitialized);
    for (int i = 0; i < kDownloadBytes; ++i)
        download[i] = char(i * 31 + i / 7);

    double worstPct = 0;
    double cpuMs = 0;
    int chunks = 0;
    for (auto _ : state) {
        int master = -1;
        int slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            state.SkipWithError("openpty failed");
            return;
        }
        TComm comm;
        comm.setPortName(QString::fromLocal8Bit(name));
        comm.setBaudRate(19200);
        comm.setOutxXonXoffFlow(false);
        comm.setInxXonXoffFlow(false);
        comm.setXonChar(0);
        comm.setXoffChar(0);
        comm.setReadIntervalTimeout(10);
        Receiver receiver;
        QObject::connect(&comm, &TComm::dataReceived, &receiver, &Receiver::onData);
        comm.openPort();
        QEventLoop loop;
        receiver.done = &loop;
        app->watched = &comm;
        app->busy = {};

        const double cpuStart = threadCpuSeconds();
        std::thread instrument([&] {
            const char* next = download.constData();
            size_t left = size_t(download.size());
            while (left > 0) {
                const ssize_t put = ::write(master, next, left);
                if (put < 0 && errno == EINTR)
                    continue;
                if (put <= 0)
                    break;
                next += put;
                left -= size_t(put);
            }
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit); // bytes lost: fail, not hang
        loop.exec();
        const double cpu = threadCpuSeconds() - cpuStart;
        instrument.join();

        app->watched = nullptr;
        const double busy = std::chrono::duration<double>(app->busy).count();
        state.SetIterationTime(busy);
        cpuMs = std::max(cpuMs, cpu * 1000);
        worstPct = std::max(worstPct, std::max(busy, cpu) / kLineSeconds * 100);
        chunks = receiver.chunks;
        if (receiver.receivedCount != kDownloadBytes ||
            receiver.received[kDownloadBytes - 1] != quint8(download.back()))
            state.SkipWithError("download arrived incomplete or changed");
        comm.closePort();
        ::close(master);
        ::close(slave);
    }
    state.counters["ui_cpu_ms"] = cpuMs;
    state.counters["busy_pct_line"] = worstPct;
    state.counters["chunks"] = chunks;
}
BENCHMARK(BM_ReceiveDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char** argv) {
    return runQtBenchmarks<TimingApp>(argc, argv);
}
