/*
 * Turns a RunFailure into a numeric error code and then into a short English text. code() gives
 * fixed codes for the ShortInput and ReportIsInput causes and otherwise maps the errno in
 * failure.err through codeForErrno(). text(int) names four codes and formats every other code as
 * "I/O error <code>".
 */
#include "ioerrortext.h"

#include <cerrno>

namespace kvirlon {

int IoErrorText::code(const RunFailure& f) {
    switch (f.cause) {
        // These two causes ignore failure.err entirely.
        case FailureCause::ShortInput:
            return kReadBeyondEnd;
        case FailureCause::ReportIsInput:
            return kSharingViolation;
        default:
            return codeForErrno(f.err);
    }
}

int IoErrorText::codeForErrno(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
        case ENOTDIR:
        case ENXIO:
        case ENODEV:
            return kFileNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EISDIR:
            return kAccessDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kDiskFull;
        case EMFILE:
        case ENFILE:
            return 4;
        case EBADF:
            return 6;
        case ENOMEM:
            return 8;
        case EIO:
            return 31;
        case EINVAL:
            return 87;
        case EPIPE:
            return 109;
        case EBUSY:
            return 170;
        case ENAMETOOLONG:
            return 206;
        case ELOOP:
            return 1921;
        default:
            // Any unlisted errno lands at 10000 or above, away from the small listed codes; errno
            // 200, for example, becomes 10200 and reads "I/O error 10200".
            return 10000 + errnoValue;
    }
}

std::string IoErrorText::text(int code) {
    switch (code) {
        case kFileNotFound:
            return "File not found";
        case kAccessDenied:
            return "File access denied";
        case kReadBeyondEnd:
            return "Read beyond end of file";
        case kDiskFull:
            return "Disk full";
        default:
            // kSharingViolation has no case of its own, so ReportIsInput reads "I/O error 32".
            return "I/O error " + std::to_string(code);
    }
}

}  // namespace kvirlon
