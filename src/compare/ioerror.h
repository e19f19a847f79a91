#pragma once
// An I/O failure of a comparison run: the run-time library's code and text
// (what the window's error report shows) and the facts behind it (which
// file, cause, errno, offset; runfailure.h) for front ends that word it
// themselves. The run does not catch these: they end the run and go on to
// the caller.
//
// Codes and texts:
//   2   "File not found"           ENOENT, ENOTDIR, ENXIO, ENODEV
//   5   "File access denied"       EACCES, EPERM, EROFS, ETXTBSY, EISDIR
//   100 "Read beyond end of file"  an input ends before an offset the run must
//                                  read (cause ShortInput)
//   101 "Disk full"                ENOSPC, EDQUOT, EFBIG
//   32  "I/O error 32"             the report leads to an open input file
//                                  (sharing violation; cause ReportIsInput)
//   other codes: "I/O error <code>", from the errno mapping below.
// Further errno mapping (Windows system error codes): EMFILE/ENFILE 4,
// EBADF 6, ENOMEM 8, EIO 31, EINVAL 87, EPIPE 109, EBUSY 170,
// ENAMETOOLONG 206, ELOOP 1921; any other errno e gives 10000 + e.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "runfailure.h"

namespace kvirlon {

class IoError : public std::runtime_error {
public:
    static constexpr int kFileNotFound = 2;
    static constexpr int kAccessDenied = 5;
    static constexpr int kSharingViolation = 32;
    static constexpr int kReadBeyondEnd = 100;
    static constexpr int kDiskFull = 101;

    // The error for these facts: code 100 for ShortInput, 32 for
    // ReportIsInput, otherwise the code of failure.err.
    explicit IoError(RunFailure failure);
    // A bare code, with no file behind it.
    explicit IoError(int code);

    // A failed system call on `file` (at `path`) that set errnoValue.
    static IoError fromErrno(int errnoValue, RunFile file = RunFile::None, std::string path = {});
    // `file` ended at the absolute offset `offset`, before the run's end.
    static IoError shortInput(RunFile file, std::string path, std::uint64_t offset);
    // The report at `path` is one of the inputs.
    static IoError reportIsInput(std::string path);

    static int codeForErrno(int errnoValue);
    // "File not found", ..., "I/O error <code>".
    static std::string textFor(int code);

    int code() const noexcept { return code_; }
    const RunFailure& failure() const noexcept { return failure_; }
    RunFile file() const noexcept { return failure_.file; }
    FailureCause cause() const noexcept { return failure_.cause; }
    int err() const noexcept { return failure_.err; }
    std::uint64_t offset() const noexcept { return failure_.offset; }

private:
    IoError(int code, RunFailure failure);

    int code_;
    RunFailure failure_;
};

}  // namespace kvirlon
