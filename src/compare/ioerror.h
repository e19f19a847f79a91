#pragma once
// A failure of a file operation in a comparison run, as facts (runfailure.h:
// which file, which operation, the cause, errno, the offset). The run does
// not catch these: they end the run and go on to the caller, whose front
// end words them; what() is only a developer's summary of the facts.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "runfailure.h"

namespace kvirlon {

class IoError : public std::runtime_error {
public:
    explicit IoError(RunFailure failure);

    // `operation` on `file` (at `path`) failed and set errnoValue.
    static IoError fromErrno(int errnoValue, RunOperation operation, RunFile file,
                             std::string path);
    // `file` ended at the absolute offset `offset`, before the run's end.
    static IoError shortInput(RunFile file, std::string path, std::uint64_t offset);
    // The report at `path` is one of the inputs.
    static IoError reportIsInput(std::string path);

    const RunFailure& failure() const noexcept { return failure_; }
    RunFile file() const noexcept { return failure_.file; }
    FailureCause cause() const noexcept { return failure_.cause; }
    RunOperation operation() const noexcept { return failure_.operation; }
    int err() const noexcept { return failure_.err; }
    std::uint64_t offset() const noexcept { return failure_.offset; }

private:
    RunFailure failure_;
};

}  // namespace kvirlon
