// instrument-simulator: plays an instrument on a pseudo-terminal so the application
// can be tried without hardware. The port appears in the application's port list as
// /tmp/ttySIM<N>.
//
//   instrument-simulator --instrument tester|inclinometer|box [--seed N] [--records N]
//       [--surveys N] [--chunk BYTES] [--gap MS] [--fault none|silence|stop|badcheck|drop|nodollar]
//       [--clock yyyymmddhhmmss] [--port N]
#include "InstrumentSim.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
// Written only by onSignal; volatile sig_atomic_t lets the main loop see the change made inside
// the signal handler.
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) {
    stopRequested = 1;
}

// Returns exit status 2, which main passes straight back for any malformed command line.
int usage() {
    std::fprintf(
        stderr,
        "usage: instrument-simulator --instrument tester|inclinometer|box [--seed N]\n"
        "       [--records N] [--surveys N] [--chunk BYTES] [--gap MS]\n"
        "       [--fault none|silence|stop|badcheck|drop|nodollar] [--clock yyyymmddhhmmss]\n"
        "       [--port N]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    InstrumentSim::Options o;
    o.chunk = 256; // a real line delivers an answer piece by piece
    // Set before parsing, so --chunk and --gap override these defaults.
    o.gapMs = 20;
    int port = 0;
    // Every option takes a value, so i steps over it; an option given last with no value, or any
    // unknown option, ends the program through usage().
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string v = argv[++i];
        if (a == "--instrument") {
            if (v == "tester")
                o.instrument = InstrumentSim::Instrument::Tester;
            else if (v == "inclinometer")
                o.instrument = InstrumentSim::Instrument::Inclinometer;
            else if (v == "box")
                o.instrument = InstrumentSim::Instrument::RecordingBox;
            else
                return usage();
        } else if (a == "--seed") {
            // strtoull and atoi return 0 for text that is not a number, with no error reported.
            o.seed = std::strtoull(v.c_str(), nullptr, 10);
        } else if (a == "--records") {
            o.records = std::atoi(v.c_str());
        } else if (a == "--surveys") {
            o.surveys = std::atoi(v.c_str());
        } else if (a == "--chunk") {
            o.chunk = std::atoi(v.c_str());
        } else if (a == "--gap") {
            o.gapMs = std::atoi(v.c_str());
        } else if (a == "--clock") {
            o.boxClock = v;
        } else if (a == "--port") {
            // Only used to name the link: --port 3 gives /tmp/ttySIM3.
            port = std::atoi(v.c_str());
        } else if (a == "--fault") {
            using F = InstrumentSim::Fault;
            if (v == "none")
                o.fault = F::None;
            else if (v == "silence")
                o.fault = F::Silence;
            else if (v == "stop")
                o.fault = F::StopHalf;
            else if (v == "badcheck")
                o.fault = F::BadCheck;
            else if (v == "drop")
                o.fault = F::DropLine;
            else if (v == "nodollar")
                o.fault = F::NoDollar;
            else
                return usage();
        } else {
            return usage();
        }
    }
    InstrumentSim sim(o);
    // start() must succeed before linkAs, because the link points at the pseudo-terminal that
    // start creates.
    if (!sim.start()) {
        std::fprintf(stderr, "%s\n", sim.error().c_str());
        return 1;
    }
    const std::string link = "/tmp/ttySIM" + std::to_string(port);
    if (!sim.linkAs(link)) {
        std::fprintf(stderr, "%s\n", sim.error().c_str());
        return 1;
    }
    std::printf("simulated instrument on %s (%s); Ctrl-C ends it\n", link.c_str(),
                sim.portPath().c_str());
    std::fflush(stdout);
    // Handlers are installed only after the link is made and announced; a signal before this point
    // still ends the process the default way.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    int seen = 0;
    // Polls every 100 ms; if several answers arrive within one poll, only the last command is
    // printed, because answered() is compared with the last count seen.
    while (!stopRequested) {
        usleep(100000);
        if (sim.answered() != seen) {
            seen = sim.answered();
            std::printf("answered: %s\n", sim.lastCommand().c_str());
            std::fflush(stdout);
        }
    }
    // Reached on SIGINT or SIGTERM, so the simulator is stopped before a normal exit with status
    // 0.
    sim.stop();
    return 0;
}
