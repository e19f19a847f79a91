#pragma once
// What went wrong in a comparison run, as facts: which file, the cause, the
// operation, the system's error number and, for an input that ended too
// soon, where it ended. The run words nothing; each front end turns these into its own
// messages (the window into its message boxes, the command line into its
// lines on standard error).

#include <cstdint>
#include <string>

namespace kvirlon {

// The three files of a run.
enum class RunFile { None, Input1, Input2, Report };

enum class FailureCause {
    EmptyPath,      // the path is empty (after trimming, when paths are trimmed)
    OpenFailed,     // an input could not be opened (err; EISDIR for a folder)
    ZeroLength,     // the common length is 0 (file: the first input with nothing to compare)
    ReportIsInput,  // the report leads to file N 1 or N 2 (file: Report)
    Io,             // a size, read, create, write or close failed (err)
    ShortInput,     // an input ended before an offset the run had to read (offset: that end)
};

// The file operation that failed.
enum class RunOperation {
    None,    // no operation failed (a check: EmptyPath, OpenFailed, ZeroLength, ReportIsInput)
    Size,    // taking an input's size
    Read,    // reading an input (ShortInput too)
    Create,  // creating or emptying the report
    Write,   // writing the report
    Close,   // closing a file
};

struct RunFailure {
    RunFile file = RunFile::None;
    FailureCause cause = FailureCause::Io;
    int err = 0;               // errno of the failed call; 0 when none applies
    std::uint64_t offset = 0;  // ShortInput: the absolute offset at which the input ended
    std::string path;          // the path of that file as the run used it
    RunOperation operation = RunOperation::None;
    friend bool operator==(const RunFailure&, const RunFailure&) = default;
};

}  // namespace kvirlon
