/*
 * Builds IoError values from RunFailure facts. Each factory fills the fields its kind of failure
 * uses and leaves the rest 0, and the constructor derives what() from those facts.
 */
#include "ioerror.h"

#include <cstring>
#include <utility>

namespace kvirlon {

namespace {

std::string summary(const RunFailure& f) {
    std::string s = "comparison run: file " + std::to_string(static_cast<int>(f.file)) +
                    ", cause " + std::to_string(static_cast<int>(f.cause)) + ", operation " +
                    std::to_string(static_cast<int>(f.operation));
    // The errno text and the end offset are added only when they carry something. err 0 means no
    // system error, and the offset is set only by shortInput().
    if (f.err != 0) s += std::string(", ") + std::strerror(f.err);
    if (f.cause == FailureCause::ShortInput) s += ", ended at " + std::to_string(f.offset);
    return s;
}

}  // namespace

IoError::IoError(RunFailure failure)
    : std::runtime_error(summary(failure)), failure_(std::move(failure)) {}

IoError IoError::fromErrno(int errnoValue, RunOperation operation, RunFile file, std::string path) {
    return IoError(RunFailure{file, FailureCause::Io, errnoValue, 0, std::move(path), operation});
}

IoError IoError::shortInput(RunFile file, std::string path, std::uint64_t offset) {
    return IoError(
        RunFailure{file, FailureCause::ShortInput, 0, offset, std::move(path), RunOperation::Read});
}

IoError IoError::reportIsInput(std::string path) {
    return IoError(RunFailure{RunFile::Report, FailureCause::ReportIsInput, 0, 0, std::move(path),
                              RunOperation::None});
}

}  // namespace kvirlon
