#pragma once
// The window's words for an I/O failure of a comparison run (the facts in a
// RunFailure): the error code of the run-time library the window's error
// report is modelled on, and its text. Plain C++.
//
// Codes and texts:
//   2   "File not found"           ENOENT, ENOTDIR, ENXIO, ENODEV
//   5   "File access denied"       EACCES, EPERM, EROFS, ETXTBSY, EISDIR
//   100 "Read beyond end of file"  an input ended before an offset the run
//                                  had to read (cause ShortInput)
//   101 "Disk full"                ENOSPC, EDQUOT, EFBIG
//   32  "I/O error 32"             the report leads to an input file
//                                  (a sharing violation; cause ReportIsInput)
//   other codes: "I/O error <code>", from the errno mapping below.
// Further errno mapping (Windows system error codes): EMFILE/ENFILE 4,
// EBADF 6, ENOMEM 8, EIO 31, EINVAL 87, EPIPE 109, EBUSY 170,
// ENAMETOOLONG 206, ELOOP 1921; any other errno e gives 10000 + e.

#include <string>

#include "runfailure.h"

namespace kvirlon {

class IoErrorText {
public:
    static constexpr int kFileNotFound = 2;
    static constexpr int kAccessDenied = 5;
    static constexpr int kSharingViolation = 32;
    static constexpr int kReadBeyondEnd = 100;
    static constexpr int kDiskFull = 101;

    // The code for these facts: 100 for ShortInput, 32 for ReportIsInput,
    // otherwise the code of failure.err.
    static int code(const RunFailure& failure);
    static int codeForErrno(int errnoValue);
    // "File not found", ..., "I/O error <code>".
    static std::string text(int code);
    static std::string text(const RunFailure& failure) { return text(code(failure)); }
};

}  // namespace kvirlon
