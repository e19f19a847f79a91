#include "cliapp.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "cliarguments.h"
#include "clihost.h"
#include "clisignals.h"
#include "clitext.h"
#include "comparerun.h"
#include "filedescriptor.h"
#include "ioerror.h"
#include "shiftcompare.h"
#include "standarddescriptors.h"

#ifndef KVIRLON_VERSION
#define KVIRLON_VERSION "unknown"
#endif
#ifndef KVIRLON_BUILD_LOCALEDIR
#define KVIRLON_BUILD_LOCALEDIR ""
#endif

namespace kvirlon {

namespace {

constexpr int kSame = 0, kDifferent = 1, kTrouble = 2;

const char* tr(const char* english) {
    return CliText::tr(english);
}
const char* tr(const char* one, const char* many, std::uint64_t n) {
    return CliText::tr(one, many, n);
}

// Writes text to standard error as it is (it has nowhere to report a failure).
void writeStderr(const std::string& text) {
    FileDescriptor err(2);
    err.writeAll(text);
    err.release();
}

void writeError(const std::string& text) {
    writeStderr("kvirlon-cli: " + text + "\n");
}

// Writes text to standard output and closes it; a failure of either is
// trouble, told on standard error.
int printAndClose(const std::string& text) {
    FileDescriptor out(1);
    const bool written = out.writeAll(text);
    const int err = errno;
    if (!out.close() && written) {
        writeError(CliText::format(tr("write error: %1"), {std::strerror(errno)}));
        return kTrouble;
    }
    if (!written) {
        writeError(CliText::format(tr("write error: %1"), {std::strerror(err)}));
        return kTrouble;
    }
    return kSame;
}

// Whether the report goes to a terminal (standard output or a name such as
// /dev/stdout, /dev/tty or the terminal's own), where the progress line
// would be drawn among its lines.
bool reportOnATerminal(const std::string& report) {
    if (report == "-") return ::isatty(1) != 0;
    struct stat st {};
    if (::stat(report.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    constexpr unsigned kTtyMajor = 5, kTtyMinor = 0;  // /dev/tty: the controlling terminal
    if (major(st.st_rdev) == kTtyMajor && minor(st.st_rdev) == kTtyMinor) return true;
    struct stat err {};
    return ::fstat(2, &err) == 0 && S_ISCHR(err.st_mode) && err.st_rdev == st.st_rdev;
}

std::string bytes(std::uint64_t n) {
    return CliText::format(tr("%1 byte", "%1 bytes", n), {std::to_string(n)});
}

// Where the first file to end ended, as cmp says it.
void reportEof(CliHost& host, const CompareSummary& s) {
    if (s.endedFirst != RunFile::Input1 && s.endedFirst != RunFile::Input2) return;
    const bool first = s.endedFirst == RunFile::Input1;
    const std::string name = CliHost::fileName(s.endedFirst, first ? s.paths.file1 : s.paths.file2);
    const std::uint64_t size = first ? s.size1 : s.size2;
    if (size == 0)
        host.message(CliText::format(tr("EOF on %1 which is empty"), {name}));
    else
        host.message(CliText::format(tr("EOF on %1 after byte %2"), {name, std::to_string(size)}));
}

// A stop signal that came before the report was begun (while an input or a
// FIFO report was being opened, or while -i passed over the start of a
// stream) leaves the report as it was; one that broke off a write leaves the
// report as far as it got, without its closing line.
int stoppedEarly(CliHost& host, const CliArguments& args) {
    const std::string reportName = CliHost::fileName(RunFile::Report, args.report);
    if (host.reportStarted())
        host.message(CliText::format(tr("%1: interrupted while writing; the report is incomplete"),
                                     {reportName}));
    else
        host.message(CliText::format(
            tr("%1: interrupted before the report was written; left as it was"), {reportName}));
    return 128 + CliSignals::stopSignal();
}

// Whether standard error gets a progress line.
bool showProgress(const CliArguments& args) {
    return !args.quiet && ::isatty(2) && !reportOnATerminal(args.report);
}

// --shifts: the shift-aware comparison, with the default mode's exit
// statuses, messages and signals.
int compareShifts(const CliArguments& args) {
    CliHost host(args, 2, showProgress(args));
    ShiftSettings settings;
    settings.file1 = args.file1;
    settings.file2 = args.file2;
    settings.report = args.report;
    if (args.file1 == "-") settings.input1Fd = 0;
    if (args.file2 == "-") settings.input2Fd = 0;
    if (args.report == "-") settings.reportFd = 1;
    settings.skip1 = args.skip;
    settings.skip2 = args.skip2.value_or(args.skip);
    settings.bound = *args.shifts;
    settings.rep = args.rep;
    // Code page 866 acts only together with the character column.
    settings.dos = args.rep.ascii && args.codepage == CliArguments::Codepage::Cp866;
    settings.utf8 = args.codepage == CliArguments::Codepage::Utf8;

    ShiftProgress progress;
    progress.stopRequested = [&host] { return host.stopRequested(); };
    progress.reportBegun = [&host] { host.stage(RunStage::Comparing); };
    // A percentage told as the bytes done of a total of 100 (the last of
    // them being done: percent() gives the percentage back).
    auto percent = [&host](int p) {
        host.progress(RunProgress{static_cast<std::uint64_t>(p) + 1, 100, true});
    };
    progress.percent = percent;
    progress.bytes = [&host](std::uint64_t n) { host.progress(RunProgress{n, 0, false}); };

    ShiftSummary summary;
    percent(0);
    try {
        summary = ShiftCompare::run(settings, progress);
    } catch (const IoError& e) {
        if (CliSignals::stopSignal() != 0) return stoppedEarly(host, args);
        host.message(CliHost::describe(e.failure()));
        return kTrouble;
    } catch (const std::exception& e) {
        host.message(e.what());
        return kTrouble;
    }
    host.stage(RunStage::Ended);
    if (!args.quiet) {
        host.message(CliText::format(
            summary.aborted
                ? tr("interrupted: %1 substituted, %2 inserted, %3 deleted bytes so far")
                : tr("%1 substituted, %2 inserted, %3 deleted bytes"),
            {std::to_string(summary.substituted), std::to_string(summary.inserted),
             std::to_string(summary.deleted)}));
    }
    if (summary.aborted) return 128 + CliSignals::stopSignal();
    if (args.report == "-" && !FileDescriptor::closeFd(1)) {
        host.message(CliText::format(tr("write error: %1"), {std::strerror(errno)}));
        return kTrouble;
    }
    if (CliSignals::stopSignal() != 0) return 128 + CliSignals::stopSignal();
    return summary.lines == 0 ? kSame : kDifferent;
}

int compare(const CliArguments& args) {
    if (args.shifts) return compareShifts(args);
    const bool toStdout = args.report == "-";
    CliHost host(args, 2, showProgress(args));

    CompareSettings settings;
    settings.inputAccess = InputAccess::ReadOnly;
    settings.trimPaths = false;
    settings.zeroCommonLengthIsError = false;
    settings.streams = true;
    settings.filesToTheirEnd = true;
    settings.interruptibleReport = true;
    settings.skip = args.skip;
    settings.skip2 = args.skip2;
    settings.limit = args.limit;
    settings.reportUtf8 = args.codepage == CliArguments::Codepage::Utf8;
    if (args.file1 == "-") settings.input1Fd = 0;
    if (args.file2 == "-") settings.input2Fd = 0;
    if (toStdout) settings.reportFd = 1;

    auto stopped = [&] { return stoppedEarly(host, args); };

    CompareSummary summary;
    try {
        summary = CompareFiles(host, settings);
    } catch (const IoError& e) {
        if (CliSignals::stopSignal() != 0) return stopped();
        host.message(CliHost::describe(e.failure()));
        return kTrouble;
    } catch (const std::exception& e) {
        host.message(e.what());
        return kTrouble;
    }

    using Outcome = CompareSummary::Outcome;
    if (summary.outcome == Outcome::CheckFailed || summary.outcome == Outcome::ZeroLength)
        return CliSignals::stopSignal() != 0 ? stopped() : kTrouble;
    if (summary.outcome == Outcome::Aborted) {
        if (!args.quiet)
            host.message(
                CliText::format(tr("interrupted: %1 compared, %2 differing so far"),
                                {bytes(summary.compared), std::to_string(summary.differences)}));
        return 128 + CliSignals::stopSignal();
    }
    if (!args.quiet) {
        reportEof(host, summary);
        host.message(
            CliText::format(tr("%1 differing byte in %2 compared",
                               "%1 differing bytes in %2 compared", summary.differences),
                            {std::to_string(summary.differences), bytes(summary.compared)}));
    }
    if (toStdout && !FileDescriptor::closeFd(1)) {
        host.message(CliText::format(tr("write error: %1"), {std::strerror(errno)}));
        return kTrouble;
    }
    if (CliSignals::stopSignal() != 0) return 128 + CliSignals::stopSignal();
    return summary.differences == 0 && summary.endedFirst == RunFile::None ? kSame : kDifferent;
}

}  // namespace

int CliApp::main(int argc, char** argv) {
    // Before anything is opened: no file may land on 0, 1 or 2.
    if (!StandardDescriptors::ensureOpen()) return kTrouble;
    CliText::init(KVIRLON_BUILD_LOCALEDIR);

    const CliArguments args = CliArguments::parse(argc, argv);
    switch (args.action) {
        case CliArguments::Action::UsageError:
            writeError(args.error);
            writeError(
                CliText::format(tr("Try '%1 --help' for more information."), {"kvirlon-cli"}));
            return kTrouble;
        case CliArguments::Action::Help:
            return printAndClose(CliArguments::helpText());
        case CliArguments::Action::Version:
            return printAndClose(std::string("kvirlon-cli (Kvirlon) ") + KVIRLON_VERSION + "\n");
        case CliArguments::Action::Compare:
            break;
    }
    CliSignals::install();
    return compare(args);
}

}  // namespace kvirlon
