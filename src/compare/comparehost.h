#pragma once
// What a comparison run needs from its surroundings: the main window in the
// program (through its adapter), a terminal in the command-line front end, a
// fake in the tests.
//
// Every call is made on the run's own (the caller's) thread. The run hands
// over facts, never words: failures as RunFailure values, the end as
// runDone(); each host words them itself. Report lines handed to the pane
// are Windows-1251 bytes, exactly as they stand in the report.

#include <cstdint>
#include <span>
#include <string>

#include "reportlayout.h"
#include "runfailure.h"

namespace kvirlon {

// The six option check boxes, as they stand at the moment they are read.
struct RunOptions {
    Representations rep;  // CheckBox1..CheckBox4: ASCII, HEX, DEC, BIN
    bool toPane = true;   // CheckBox5: duplicate the report in the result pane
    bool dosCyr = true;   // CheckBox6: convert the file's lines to 866 (only with ASCII)
    friend bool operator==(const RunOptions&, const RunOptions&) = default;
};

// A difference line of the pane, by its values: its text is
// ReportLayout::diffLine(offset, b1, b2, rep) for the batch's representations.
struct PaneDiff {
    std::uint64_t offset;
    std::uint8_t b1;
    std::uint8_t b2;
};

// The paths a run takes (trimmed, unless the run keeps them literal): file
// N 1, file N 2 and the report (File1Path, File2Path, ResultPath). A path
// whose turn does not come, because an earlier check failed, stays empty.
struct RunPaths {
    std::string File1Path;
    std::string File2Path;
    std::string ResultPath;
    friend bool operator==(const RunPaths&, const RunPaths&) = default;
};

class CompareHost {
public:
    virtual ~CompareHost() = default;

    // Texts of the three path fields, as they stand (UTF-8, native path bytes).
    virtual std::string file1Text() const = 0;
    virtual std::string file2Text() const = 0;
    virtual std::string resultText() const = 0;
    // The run has taken the path of `file` (Input1, Input2 or Report), just
    // before it checks it.
    virtual void pathTaken(RunFile /*file*/, const std::string& /*path*/) {}

    // The option check boxes. The run reads them again after every call to
    // processMessages()/waitForMessages(), since only those can change them.
    virtual RunOptions options() const = 0;

    // Result pane.
    virtual void paneClear() = 0;
    virtual void paneAddLine(const std::string& line1251) = 0;
    // Difference lines, given by their values so the pane may store them
    // compactly, in the order found, all of the representations `rep`; the
    // span lives for the call only. They come in batches: every line found
    // has been handed over before the next paneAddLine(), processMessages(),
    // waitForMessages() or runDone(), and before the run leaves by an
    // exception.
    virtual void paneAddDiffs(std::span<const PaneDiff> diffs, const Representations& rep) = 0;

    // Gauge: make it visible; set its progress (0..100).
    virtual void gaugeShow() = 0;
    virtual void gaugeSetProgress(int percent) = 0;
    // In a run whose length is known only at its end (an input read as a
    // stream), called where the gauge would move, with the count of bytes
    // compared so far; the gauge then only shows 0 at the start and 100 at
    // the end.
    virtual void progressBytes(std::uint64_t /*compared*/) {}

    // Search animation: visible and playing / stopped and hidden.
    virtual void animationStart() = 0;
    virtual void animationStopAndHide() = 0;

    // A check failed (EmptyPath, OpenFailed, ZeroLength). The window words
    // it, plays the error sound and shows its error box here; the run goes
    // on when this returns (to its end, or for ZeroLength to its closing).
    virtual void checkFailed(const RunFailure& failure) = 0;
    // The run has ended without an abort (also after a zero common length).
    virtual void runDone() = 0;

    // Let pending events through once, then return.
    virtual void processMessages() = 0;
    // While held: block until at least one event has been handled (no spinning).
    virtual void waitForMessages() = 0;

    // The two flags of the window.
    virtual bool paused() const = 0;
    virtual bool stopRequested() const = 0;
};

}  // namespace kvirlon
