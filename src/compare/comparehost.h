#pragma once
// What a comparison run asks of its surroundings and tells them, in the
// run's own terms: the main window (through its adapter), a terminal in the
// command-line front end, a fake in the tests.
//
// Every call is made on the run's own (the caller's) thread. The run hands
// over facts, never words: failures as RunFailure values, report lines as
// the Windows-1251 bytes that stand in the report, differences as values.
// A host that throws from any call ends the run as a failure of the run
// does (comparerun.h).

#include <cstdint>
#include <span>
#include <string>

#include "reportlayout.h"
#include "runfailure.h"
#include "shiftevent.h"

namespace kvirlon {

// The run's options, as they stand at the moment they are read.
struct RunOptions {
    Representations rep;  // the columns of a difference line: ASCII, HEX, DEC, BIN
    bool toPane = true;   // hand the report's lines to the host as well
    bool to866 = true;    // the report's lines in code page 866 (only with ASCII)
    friend bool operator==(const RunOptions&, const RunOptions&) = default;
};

// A differing offset, by its values: its report line is
// ReportLayout::diffLine(offset, b1, b2, rep) for the batch's representations.
struct Difference {
    std::uint64_t offset;
    std::uint8_t b1;
    std::uint8_t b2;
};

// The paths of a run: file N 1, file N 2 and the report.
struct RunPaths {
    std::string file1;
    std::string file2;
    std::string report;
    friend bool operator==(const RunPaths&, const RunPaths&) = default;
};

// How far a run has got: `done` bytes compared from the region's start, of
// `total` when the length is known from the start (an input read as a
// stream has it only at its end: totalKnown is false).
struct RunProgress {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool totalKnown = true;
    // The share of total passed by the last offset compared: trunc((done - 1)
    // / total * 100) in floating point, at most 99; 0 for a total of 0.
    int percent() const {
        if (total == 0) return 0;
        const double share = static_cast<double>(done - 1) / static_cast<double>(total) * 100.0;
        return static_cast<int>(share < 99.0 ? share : 99.0);
    }
    friend bool operator==(const RunProgress&, const RunProgress&) = default;
};

// The moments of a run, in the order they come.
enum class RunStage {
    Started,    // the run begins; no path is taken yet
    Comparing,  // the report's opening lines are written; offsets are compared from now on
    Ended,      // the comparison is over (also after a zero common length): all is accounted for
    Failed,     // the run is leaving by an exception (after any stage, Ended included)
    Done,       // the run has ended, and no stop was asked for (the last call of the run)
};

class CompareHost {
public:
    virtual ~CompareHost() = default;

    // ---- What the run asks.

    // The three paths as given (native bytes), asked once, at the start.
    virtual RunPaths paths() const = 0;
    // The options, asked at the start and again after every checkpoint();
    // a host may change them at any time (the run reads them there).
    virtual RunOptions options() const = 0;
    // Whether the run is to hold, and whether it is to stop.
    virtual bool held() const = 0;
    virtual bool stopRequested() const = 0;
    // The run has reached a checkpoint (comparerun.h); held(),
    // stopRequested() and options() are asked right after it. A host that
    // holds the run may block here until the hold is lifted or something
    // else is to be looked at (no spinning); the run calls it again for as
    // long as held() is true. It is no place to handle a window's events.
    virtual void checkpoint() = 0;

    // ---- What the run tells.

    virtual void stage(RunStage stage) = 0;
    // The run has taken the path of `file` (Input1, Input2 or Report), as
    // it will use it (trimmed, when it trims), just before it checks it.
    virtual void pathTaken(RunFile /*file*/, const std::string& /*path*/) {}
    // A check failed (EmptyPath, OpenFailed, ZeroLength); the run goes on
    // when this returns (to its end, or for ZeroLength to its closing).
    virtual void checkFailed(const RunFailure& failure) = 0;
    // A line of the report other than a difference line (the header and the
    // rule lines), with toPane on, in 1251 as the report holds it before
    // any conversion.
    virtual void reportLine(const std::string& line1251) = 0;
    // Differences found with toPane on, in the order found, with the
    // representations in force; the span lives for the call only. They come
    // in batches: every difference found has been handed over before the
    // next reportLine(), checkpoint() or stage(), and before the run leaves by an
    // exception.
    virtual void differences(std::span<const Difference> found, const Representations& rep) = 0;
    // The events of a shift-aware run (CompareSettings::shifts) with toPane
    // on, offsets absolute in each file, handed over in batches as
    // differences() are; their report lines are
    // ShiftReportLayout::line(event, rep, false). A host that never runs
    // that mode can leave this as it is.
    virtual void shiftEvents(std::span<const ShiftEvent> /*events*/,
                             const Representations& /*rep*/) {}
    // Progress at a checkpoint (comparerun.h), and with a stream before the
    // run waits for its next bytes; never at the start or the end.
    virtual void progress(const RunProgress& progress) = 0;
};

}  // namespace kvirlon
