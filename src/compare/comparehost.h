#pragma once
// What a comparison run needs from its surroundings: the main window in the
// program, a terminal in the command-line front end, a fake in the tests.
//
// Every call is made on the run's own (the caller's) thread. Texts given to
// the host (error box, done notice) are UTF-8; report lines handed to the
// pane are Windows-1251 bytes, exactly as they stand in the report.

#include <cstdint>
#include <string>

#include "reportlayout.h"

namespace kvirlon {

// The six option check boxes, as they stand at the moment they are read.
struct RunOptions {
    Representations rep;  // CheckBox1..CheckBox4: ASCII, HEX, DEC, BIN
    bool toPane = true;   // CheckBox5: duplicate the report in the result pane
    bool dosCyr = true;   // CheckBox6: convert the file's lines to 866 (only with ASCII)
    friend bool operator==(const RunOptions&, const RunOptions&) = default;
};

// The trimmed paths a run stores just before it checks each of them
// (File1Path, File2Path, ResultPath). A path whose turn does not come
// keeps the value it had.
struct RunPaths {
    std::string File1Path;
    std::string File2Path;
    std::string ResultPath;
};

class CompareHost {
public:
    virtual ~CompareHost() = default;

    // Untrimmed texts of the three path fields (UTF-8, native path bytes).
    virtual std::string file1Text() const = 0;
    virtual std::string file2Text() const = 0;
    virtual std::string resultText() const = 0;
    // Where the run stores the trimmed paths.
    virtual RunPaths& paths() = 0;

    // The option check boxes. The run reads them again after every call to
    // processMessages()/waitForMessages(), since only those can change them.
    virtual RunOptions options() const = 0;

    // Result pane.
    virtual void paneClear() = 0;
    virtual void paneAddLine(const std::string& line1251) = 0;
    // A difference line, given by its values so the pane may store it compactly;
    // its text is ReportLayout::diffLine(offset, b1, b2, rep).
    virtual void paneAddDiff(std::uint64_t offset, std::uint8_t b1, std::uint8_t b2,
                             const Representations& rep) = 0;

    // Gauge: make it visible; set its progress (0..100).
    virtual void gaugeShow() = 0;
    virtual void gaugeSetProgress(int percent) = 0;

    // Search animation: visible and playing / stopped and hidden.
    virtual void animationStart() = 0;
    virtual void animationStopAndHide() = 0;

    // Error sound, then a modal error box (caption "Error"); returns when closed.
    virtual void errorBox(const std::string& textUtf8) = 0;
    // Default sound, then the plain message box with the done notice.
    virtual void doneNotice(const std::string& textUtf8) = 0;

    // Let pending events through once, then return.
    virtual void processMessages() = 0;
    // While held: block until at least one event has been handled (no spinning).
    virtual void waitForMessages() = 0;

    // The two flags of the window.
    virtual bool paused() const = 0;
    virtual bool stopRequested() const = 0;
};

}  // namespace kvirlon
