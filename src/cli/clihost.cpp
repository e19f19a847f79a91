#include "clihost.h"

#include "clisignals.h"
#include "filedescriptor.h"

#include "ioerror.h"

namespace kvirlon {

CliHost::CliHost(const CliArguments& args, int errFd, bool showProgress)
    : args_(args), errFd_(errFd), progress_(errFd, showProgress) {}

void CliHost::message(const std::string& text) {
    progress_.clear();
    FileDescriptor err(errFd_);
    err.writeAll("kvirlon-cli: " + text + "\n");
    err.release();
}

void CliHost::checkFailed(const RunFailure& failure) {
    switch (failure.cause) {
        case FailureCause::EmptyPath:
            message(failure.file == RunFile::Input1 ? "Бестолочь! Файл N 1 НЕ задан !"
                    : failure.file == RunFile::Input2
                        ? "Бестолочь! Файл N 2 НЕ задан !"
                        : "Бестолочь! Текстовый Файл (результат) НЕ задан !");
            return;
        case FailureCause::OpenFailed:
            message(std::string(failure.file == RunFile::Input1 ? "Файл N 1 : " : "Файл N 2 : ") +
                    "\"" + failure.path +
                    "\" НЕ найден, возможно скрыт, только для чтения или системный !");
            return;
        case FailureCause::ZeroLength:
            message("Один из файлов - НУЛЕВОЙ длины !");
            return;
        default:
            message(IoError(failure).what());
            return;
    }
}

void CliHost::gaugeSetProgress(int percent) {
    // The run's last word (100) comes as it closes: the line goes instead.
    if (percent < 100) progress_.percent(percent);
}

bool CliHost::stopRequested() const {
    return CliSignals::stopSignal() != 0;
}

}  // namespace kvirlon
