#pragma once
// An instrument on the far end of a pseudo-terminal: it listens for the command
// frames the application sends and answers like the comprehensive tester, the
// comprehensive inclinometer or the recording box, with data generated from a
// seed (simgen), in chunks with gaps, and with chosen faults.
#include "SimGen.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <termios.h>
#include <thread>

class InstrumentSim {
public:
    enum class Instrument { Tester, Inclinometer, RecordingBox };
    enum class Fault {
        None,
        Silence,  // never answers
        StopHalf, // sends the first half of the answer, then nothing
        BadCheck, // corrupts check bytes (text answers) or a record byte
        DropLine, // sends half, then hangs up the line
        NoDollar, // text answers lose their leading "$"
    };
    struct Options {
        Instrument instrument = Instrument::Tester;
        std::uint64_t seed = 1;
        int records = 50; // readings the tester, inclinometer or box holds
        int surveys = 3;  // surveys the inclinometer holds
        int chunk = 0;    // bytes per write; 0 = the whole answer at once
        int gapMs = 0;    // pause between chunks
        int delayMs = 0;  // pause before an answer begins
        Fault fault = Fault::None;
        // Site-like readings and surveys (simgen::siteSensorAnswer, siteSurveyAnswer)
        // instead of ones from the seed, for pictures.
        bool siteData = false;
        // The recording box's clock as 14 digits; empty = the computer's clock.
        std::string boxClock;
    };

    explicit InstrumentSim(Options options);
    ~InstrumentSim();
    InstrumentSim(const InstrumentSim&) = delete;
    InstrumentSim& operator=(const InstrumentSim&) = delete;

    // Opens the pseudo-terminal and starts answering; false with error() set on failure.
    bool start();
    void stop();
    // The device the application opens.
    std::string portPath() const { return slavePath_; }
    // Makes the port visible to the application's port list as linkPrefix + n.
    bool linkAs(const std::string& linkPath);
    std::string error() const { return error_; }

    // Everything the application sent so far.
    simgen::Bytes received() const;
    // The last command recognised ("tester 4000", "surveys 20", "sensors 200",
    // "box B", "box D", "box Z20180904103015", "box G"), and how many were answered.
    std::string lastCommand() const;
    int answered() const { return answered_; }
    // The answer the last command got (its bytes and the rows they decode to).
    simgen::Answer lastAnswer() const;
    // The clock the box keeps (set by "Z").
    std::string boxClock() const;
    const Options& options() const { return options_; }
    // The terminal settings of the line when the last command was recognised.
    std::optional<termios> lineAtLastCommand() const;

private:
    void run();
    // Looks for a whole command at the start of pending_; consumes it and returns
    // its answer, or returns false when more bytes are needed.
    bool takeCommand(simgen::Answer& answer, bool& recognised);
    void send(const simgen::Bytes& original);

    Options options_;
    int master_ = -1, slave_ = -1, wake_[2] = {-1, -1};
    std::string slavePath_, link_, error_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<int> answered_{0};
    mutable std::mutex mutex_;
    simgen::Bytes received_, pending_;
    std::string lastCommand_;
    simgen::Answer lastAnswer_;
    std::string clock_;
    bool cleared_ = false;
    termios line_{};
    bool hasLine_ = false;
};
