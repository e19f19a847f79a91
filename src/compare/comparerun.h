#pragma once
// One comparison run from start to end: checks the three paths, opens both
// inputs, writes the report of every differing offset over their common
// length (and duplicates it in the pane when asked), lets the host's events
// through at the cadence below, and announces the end.
//
// Cadence: events are let through only after offsets i with i % 6 == 5
// (checkpoints); there the gauge is set to trunc((i / n) * 100) and the
// options, Paused and StopRequested are read again. The run passes over
// checkpoints until about pumpInterval of work has gone by, then stops at the
// next one; pumpEveryCheckpoint stops at every checkpoint. Paused and
// StopRequested are also looked at after offset 0. While paused, the run
// calls host.waitForMessages() only.
//
// Failed checks (empty path, input that cannot be opened, common length 0)
// go to host.errorBox() with their message, and the run returns normally.
// Every other failure of a file operation throws IoError (ioerror.h); before
// it leaves, every file opened so far is closed (the report with whatever
// had been written out) and host.animationStopAndHide() is called. An
// exception thrown by the host is handled the same way.
//
// The report is never an input: a report path that leads to file N 1 or
// N 2 throws IoError 32 before the file is changed.

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "comparehost.h"

namespace kvirlon {

struct CompareSettings {
    // Let events through at every checkpoint (the literal cadence).
    bool pumpEveryCheckpoint = false;
    // Otherwise: at the first checkpoint after this much work since the last.
    // Kept below 20 ms so that, with the pump's own work and the distance to
    // the next checkpoint, events still get through about every 20 ms.
    std::chrono::milliseconds pumpInterval{15};
    // Bytes read from each input at a time (at least 1).
    std::size_t blockSize = std::size_t(256) << 10;
    // When >= 0, the report goes to this open descriptor (left open) instead
    // of a file created at ResultPath.
    int reportFd = -1;
    // Write the report in UTF-8: every line converted from code page 1251
    // (for terminals and editors that expect UTF-8; use with dosCyr off).
    bool reportUtf8 = false;
};

struct CompareSummary {
    enum class Outcome {
        CheckFailed,  // an error box ended the run before a comparison
        ZeroLength,   // the common length was 0: error box, no report
        Completed,    // the whole common length was compared
        Aborted,      // StopRequested ended the loop early
    };
    Outcome outcome = Outcome::CheckFailed;
    bool aborted = false;     // outcome == Aborted
    std::uint64_t size1 = 0;  // sizes of file N 1 and N 2, once taken
    std::uint64_t size2 = 0;
    std::uint64_t compared = 0;     // offsets compared (the common length unless aborted)
    std::uint64_t differences = 0;  // difference lines written
};

CompareSummary CompareFiles(CompareHost& host, const CompareSettings& settings = {});

}  // namespace kvirlon
