#include "ioerror.h"

#include <cerrno>
#include <utility>

namespace kvirlon {

namespace {

int codeFor(const RunFailure& f) {
    switch (f.cause) {
        case FailureCause::ShortInput:
            return IoError::kReadBeyondEnd;
        case FailureCause::ReportIsInput:
            return IoError::kSharingViolation;
        default:
            return IoError::codeForErrno(f.err);
    }
}

}  // namespace

IoError::IoError(int code, RunFailure failure)
    : std::runtime_error(textFor(code)), code_(code), failure_(std::move(failure)) {}

IoError::IoError(RunFailure failure) : IoError(codeFor(failure), std::move(failure)) {}

IoError::IoError(int code) : IoError(code, RunFailure{}) {}

IoError IoError::fromErrno(int errnoValue, RunFile file, std::string path) {
    return IoError(RunFailure{file, FailureCause::Io, errnoValue, 0, std::move(path)});
}

IoError IoError::shortInput(RunFile file, std::string path, std::uint64_t offset) {
    return IoError(RunFailure{file, FailureCause::ShortInput, 0, offset, std::move(path)});
}

IoError IoError::reportIsInput(std::string path) {
    return IoError(RunFailure{RunFile::Report, FailureCause::ReportIsInput, 0, 0, std::move(path)});
}

int IoError::codeForErrno(int errnoValue) {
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
            return 10000 + errnoValue;
    }
}

std::string IoError::textFor(int code) {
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
            return "I/O error " + std::to_string(code);
    }
}

}  // namespace kvirlon
