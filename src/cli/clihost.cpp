#include "clihost.h"

#include "clisignals.h"
#include "filedescriptor.h"

namespace kvirlon {

CliHost::CliHost(const CliArguments& args, int errFd, bool showProgress)
    : args_(args), errFd_(errFd), progress_(errFd, showProgress) {}

void CliHost::message(const std::string& text) {
    progress_.clear();
    FileDescriptor err(errFd_);
    err.writeAll("kvirlon-cli: " + text + "\n");
    err.release();
}

void CliHost::errorBox(const std::string& textUtf8) {
    message(textUtf8);
}

void CliHost::gaugeSetProgress(int percent) {
    // The run's last word (100) comes as it closes: the line goes instead.
    if (percent < 100) progress_.percent(percent);
}

bool CliHost::stopRequested() const {
    return CliSignals::stopSignal() != 0;
}

}  // namespace kvirlon
