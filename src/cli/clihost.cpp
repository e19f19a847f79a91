#include "clihost.h"

#include <unistd.h>
#include <cerrno>

#include "ioerror.h"

namespace kvirlon {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void onInterrupt(int) {
    gInterrupted = 1;
}

constexpr int kBarWidth = 40;

}  // namespace

CliHost::CliHost(const CliArguments& args, int errFd, bool showProgress)
    : args_(args), errFd_(errFd), showProgress_(showProgress) {}

void CliHost::installInterruptHandler() {
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &sa, nullptr);
}

bool CliHost::interrupted() {
    return gInterrupted != 0;
}

void CliHost::writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void CliHost::message(const std::string& text) {
    clearBar();
    writeAll(errFd_, "kvirlon-cli: " + text + "\n");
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
    if (!showProgress_ || percent == lastPercent_ || percent >= 100) return;
    lastPercent_ = percent;
    const int filled = percent * kBarWidth / 100;
    std::string bar = "\r[";
    bar.append(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    bar += "] " + std::to_string(percent) + "%";
    writeAll(errFd_, bar);
    barShown_ = true;
}

void CliHost::clearBar() {
    if (!barShown_) return;
    writeAll(errFd_, "\r\033[K");
    barShown_ = false;
}

}  // namespace kvirlon
