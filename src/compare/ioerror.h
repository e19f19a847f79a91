#pragma once
// An I/O failure of a comparison run, carrying the run-time library's code
// and its text. The run does not catch these: they end the run and go on to
// the caller (the window's error report, the command-line front end).
//
// Codes and texts:
//   2   "File not found"           ENOENT, ENOTDIR, ENXIO, ENODEV
//   5   "File access denied"       EACCES, EPERM, EROFS, ETXTBSY, EISDIR
//   100 "Read beyond end of file"  an input ends before an offset the run must read
//   101 "Disk full"                ENOSPC, EDQUOT, EFBIG
//   32  "I/O error 32"             the report path names an open input file
//                                  (sharing violation)
//   other codes: "I/O error <code>", from the errno mapping below.
// Further errno mapping (Windows system error codes): EMFILE/ENFILE 4,
// EBADF 6, ENOMEM 8, EIO 31, EINVAL 87, EPIPE 109, EBUSY 170,
// ENAMETOOLONG 206, ELOOP 1921; any other errno e gives 10000 + e.

#include <stdexcept>
#include <string>

namespace kvirlon {

class IoError : public std::runtime_error {
public:
    static constexpr int kFileNotFound = 2;
    static constexpr int kAccessDenied = 5;
    static constexpr int kSharingViolation = 32;
    static constexpr int kReadBeyondEnd = 100;
    static constexpr int kDiskFull = 101;

    explicit IoError(int code);

    // The error for a failed system call that set errnoValue.
    static IoError fromErrno(int errnoValue);
    static int codeForErrno(int errnoValue);
    // "File not found", ..., "I/O error <code>".
    static std::string textFor(int code);

    int code() const noexcept { return code_; }

private:
    int code_;
};

}  // namespace kvirlon
