#include "cliapp.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "cliarguments.h"
#include "clihost.h"
#include "clitext.h"
#include "comparerun.h"
#include "filedescriptor.h"
#include "filestatus.h"
#include "ioerror.h"
#include "processsignals.h"
#include "standarddescriptors.h"
#include "terminal.h"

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
    if (report == "-") return Terminal::isTerminal(1);
    const auto file = FileStatus::ofPath(report);
    if (!file || file->kind() != FileKind::CharacterDevice) return false;
    if (file->isControllingTerminal()) return true;
    const auto err = FileStatus::ofDescriptor(2);
    return err && file->sameDevice(*err);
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
    return 128 + ProcessSignals::stopSignal();
}

// The closing message of a run that ended or was stopped: what was found.
std::string closingMessage(const CliArguments& args, const CompareSummary& s) {
    const bool aborted = s.outcome == CompareSummary::Outcome::Aborted;
    if (args.shifts) {
        return CliText::format(
            aborted ? tr("interrupted: %1 substituted, %2 inserted, %3 deleted bytes so far")
                    : tr("%1 substituted, %2 inserted, %3 deleted bytes"),
            {std::to_string(s.substituted), std::to_string(s.inserted), std::to_string(s.deleted)});
    }
    if (aborted)
        return CliText::format(tr("interrupted: %1 compared, %2 differing so far"),
                               {bytes(s.compared), std::to_string(s.differences)});
    return CliText::format(
        tr("%1 differing byte in %2 compared", "%1 differing bytes in %2 compared", s.differences),
        {std::to_string(s.differences), bytes(s.compared)});
}

// Whether standard error gets a progress line.
bool showProgress(const CliArguments& args) {
    return !args.quiet && Terminal::isTerminal(2) && !reportOnATerminal(args.report);
}

int compare(const CliArguments& args) {
    const bool toStdout = args.report == "-";
    CliHost host(args, 2, showProgress(args));

    CompareSettings settings = CompareSettings::commandLine();
    settings.skip = args.skip;
    settings.skip2 = args.skip2;
    settings.limit = args.limit;
    settings.shifts = args.shifts;
    settings.reportUtf8 = args.codepage == CliArguments::Codepage::Utf8;
    if (args.file1 == "-") settings.input1Fd = 0;
    if (args.file2 == "-") settings.input2Fd = 0;
    if (toStdout) settings.reportFd = 1;

    auto stopped = [&] { return stoppedEarly(host, args); };

    CompareSummary summary;
    try {
        summary = CompareFiles(host, settings);
    } catch (const IoError& e) {
        if (ProcessSignals::stopSignal() != 0) return stopped();
        host.message(CliHost::describe(e.failure()));
        return kTrouble;
    } catch (const std::exception& e) {
        host.message(e.what());
        return kTrouble;
    }

    using Outcome = CompareSummary::Outcome;
    if (summary.outcome == Outcome::CheckFailed || summary.outcome == Outcome::ZeroLength)
        return ProcessSignals::stopSignal() != 0 ? stopped() : kTrouble;
    const bool aborted = summary.outcome == Outcome::Aborted;
    if (!args.quiet) {
        if (!aborted) reportEof(host, summary);
        host.message(closingMessage(args, summary));
    }
    if (aborted) return 128 + ProcessSignals::stopSignal();
    if (toStdout && !FileDescriptor::closeFd(1)) {
        host.message(CliText::format(tr("write error: %1"), {std::strerror(errno)}));
        return kTrouble;
    }
    if (ProcessSignals::stopSignal() != 0) return 128 + ProcessSignals::stopSignal();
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
    ProcessSignals::install();
    return compare(args);
}

}  // namespace kvirlon
