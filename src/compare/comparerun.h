#pragma once
// One comparison run from start to end: takes and checks the three paths,
// opens both inputs, writes the report of every differing offset over their
// common length (or the region asked for), hands the report's lines to the
// host when asked, stops at checkpoints at the cadence below, and tells the
// host every stage (comparehost.h). Two modes share it: the in-step
// comparison (offset by offset, the default) and the shift-aware one
// (CompareSettings::shifts), which differ only in what lies between the
// report's opening and closing lines; the paths, inputs, skips, checks,
// failures, stages and the report file are the same.
//
// Cadence: the run calls host.checkpoint() only after offsets i with
// i % 6 == 5 (checkpoints, i counted from the start of the region); there it
// tells the progress, i + 1 bytes done, and reads the options, held() and
// stopRequested() again. The run passes over checkpoints until about
// pumpInterval of work has gone by, then stops at the next one;
// pumpEveryCheckpoint stops at every checkpoint. With a stream, the clock is
// also looked at after each read that had to wait, and a stream that has
// nothing to read for pumpInterval has the progress told (the bytes
// compared so far) before the run waits on. held() and
// stopRequested() are also looked at after the first offset. While held, the
// run only calls host.checkpoint().
//
// Failed checks (empty path, input that cannot be opened, common length 0
// when that is an error) go to host.checkFailed() as facts, and the run
// returns normally with the failure in the summary. Every other failure of a
// file operation throws IoError (ioerror.h) with its facts; before it leaves,
// every file opened so far is closed (the report with whatever had been
// written out; inputs given as descriptors stay open) and the host is told
// RunStage::Failed. An exception thrown by the host is handled the same way.
// Once the report is open, a wait for a stream that a signal breaks off
// (EINTR) while host.stopRequested() is true ends the run as an abort
// instead (closing rule line, outcome Aborted); an abort of a run with a
// stream first compares the bytes already read from both inputs.
//
// Inputs are only ever read. The report is never an input: a report that
// leads to file N 1 or N 2 (same path, symbolic or hard link, /proc/self/fd
// name, or a reportFd on the same file) throws IoError ReportIsInput before
// anything of that file is cut or written.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "comparehost.h"
#include "runfailure.h"

namespace kvirlon {

// How the inputs are opened: read-write (the window: files that refuse
// writers, read-only ones among them, fail to open, although nothing is
// ever written) or read-only.
enum class InputAccess { ReadWrite, ReadOnly };

// How a run goes: the front end's policy, which a preset sets as a whole
// (window(), the default, or commandLine()), the options a user sets for the
// run, and the pace of the checkpoints.
struct CompareSettings {
    // The window's policy: the values the fields below start with.
    static CompareSettings window() { return {}; }
    // The command line's policy: inputs opened read-only, paths taken as
    // given, a zero common length reported (not a failed check), streams
    // read as they come, files read to their real end, and a report write
    // that a stop signal may break off.
    static CompareSettings commandLine() {
        CompareSettings s;
        s.inputAccess = InputAccess::ReadOnly;
        s.trimPaths = false;
        s.zeroCommonLengthIsError = false;
        s.streams = true;
        s.filesToTheirEnd = true;
        s.interruptibleReport = true;
        return s;
    }

    // ---- The pace.

    // Call host.checkpoint() at every checkpoint (the literal cadence).
    bool pumpEveryCheckpoint = false;
    // Otherwise: at the first checkpoint after this much work since the last,
    // so that progress, held() and a stop are looked at about every 20 ms.
    std::chrono::milliseconds pumpInterval{12};
    // Bytes read from each input at a time (at least 1).
    std::size_t blockSize = std::size_t(256) << 10;

    // ---- The front end's policy (a preset).

    InputAccess inputAccess = InputAccess::ReadWrite;
    // Blanks around the path texts are removed (the window's typed fields);
    // false: paths are taken exactly as given.
    bool trimPaths = true;
    // A common length of 0 is a failed check (ZeroLength: no report is
    // written); false: the report gets its header line, rule line and
    // closing rule line, and the outcome is Completed.
    bool zeroCommonLengthIsError = true;
    // An input that is neither a regular file nor a block device (pipe,
    // FIFO, character device, terminal), or a regular file that says it is
    // empty (as the files under /proc do), is read as a stream: from its
    // start to its end, its length known only there; the comparison goes on
    // until either input ends. A stream is compared as its bytes arrive,
    // without waiting for a whole block. false: such an input's size counts
    // as 0.
    bool streams = false;
    // Files are read up to their real end, whatever size they state at the
    // start (files under /sys state 4096 bytes and hold fewer; a file may
    // grow or shrink during the run): the end is where a read brings fewer
    // bytes than asked, as with a stream, and the stated size only steers
    // the progress. false: the size taken at the start bounds the comparison,
    // and a file that has become shorter fails the run (ShortInput).
    bool filesToTheirEnd = false;
    // A signal that breaks off a blocked write of the report (into a full
    // pipe nobody reads) ends the run with IoError EINTR (file Report): the
    // report keeps what had been written and gets no closing rule line.
    // false: such writes are retried until they go through.
    bool interruptibleReport = false;

    // ---- The options of the run.

    // The region: `skip` leading bytes of both inputs (of file N 2:
    // `skip2`, when given) are passed over (read and dropped in a stream),
    // then at most `limit` bytes are compared. Offsets in the report stay
    // file N 1's absolute offsets.
    std::uint64_t skip = 0;
    std::optional<std::uint64_t> skip2{};
    std::optional<std::uint64_t> limit{};
    // When set, the shift-aware comparison: a ShiftAligner with this bound
    // (1 to 2^30) finds the bytes inserted into file N 2 or deleted from
    // file N 1, and the report holds ShiftReportLayout lines under its
    // header, rule line and closing rule line. Its inputs are read as with
    // streams and filesToTheirEnd on, each from its own skip to its end
    // (limit does not apply). Each block read is a checkpoint (the options
    // are read once, at the start), and a zero common length is no failed
    // check. The host gets the events through shiftEvents().
    std::optional<std::size_t> shifts{};
    // Write the report in UTF-8: every line converted from code page 1251
    // (for terminals and editors that expect UTF-8; use with to866 off).
    bool reportUtf8 = false;
    // When >= 0, an input already open (standard input, say): used instead
    // of opening the path, and left open. Its path text is still taken, for
    // the summary and the failure facts, and is not checked for being empty.
    int input1Fd = -1;
    int input2Fd = -1;
    // When >= 0, the report goes to this open descriptor (left open) instead
    // of a file created at the report's path.
    int reportFd = -1;
};

struct CompareSummary {
    enum class Outcome {
        CheckFailed,  // a failed check ended the run before a comparison
        ZeroLength,   // the common length was 0 and that is an error: no report
        Completed,    // the whole common length (region) was compared
        Aborted,      // StopRequested ended the loop early
    };
    Outcome outcome = Outcome::CheckFailed;
    // The failed check (CheckFailed, ZeroLength).
    std::optional<RunFailure> failure;
    // The paths as taken, as far as the run got.
    RunPaths paths;
    // Sizes of file N 1 and N 2 in bytes, each valid when its *Known is set:
    // from the start for a file, at its end for a stream (a stream that did
    // not end within the region stays unknown).
    std::uint64_t size1 = 0;
    std::uint64_t size2 = 0;
    bool size1Known = false;
    bool size2Known = false;
    std::uint64_t compared = 0;     // bytes compared (from the region's start; with
                                    // shifts: of file N 1 read after its skip)
    std::uint64_t differences = 0;  // difference lines written (with shifts: event lines)
    // With shifts: substitution lines, and the bytes of the insertion and
    // the deletion lines.
    std::uint64_t substituted = 0;
    std::uint64_t inserted = 0;
    std::uint64_t deleted = 0;
    // The input that ended before the other, inside the region (Input1 or
    // Input2); None when both ended together, when the region's limit came
    // first, or when the run did not get to an end.
    RunFile endedFirst = RunFile::None;
};

CompareSummary CompareFiles(CompareHost& host, const CompareSettings& settings = {});

}  // namespace kvirlon
