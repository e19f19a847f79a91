#include "cliapp.h"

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

std::string bytes(std::uint64_t n) {
    return CliText::format(tr("%1 byte", "%1 bytes", n), {std::to_string(n)});
}

// Where the shorter file ended, as cmp says it.
void reportLengths(CliHost& host, const CompareSummary& s) {
    if (s.size1 == s.size2) return;
    const bool firstShorter = s.size1 < s.size2;
    const std::string& shorter = firstShorter ? s.paths.File1Path : s.paths.File2Path;
    const std::uint64_t common = std::min(s.size1, s.size2);
    if (common == 0)
        host.message(CliText::format(tr("EOF on %1 which is empty"), {shorter}));
    else
        host.message(
            CliText::format(tr("EOF on %1 after byte %2"), {shorter, std::to_string(common)}));
}

int compare(const CliArguments& args) {
    const bool toStdout = args.report == "-";
    const bool progress = !args.quiet && ::isatty(2) && !(toStdout && ::isatty(1));
    CliHost host(args, 2, progress);
    CompareSettings settings;
    if (toStdout) settings.reportFd = 1;
    settings.reportUtf8 = args.codepage == CliArguments::Codepage::Utf8;

    CompareSummary summary;
    try {
        summary = CompareFiles(host, settings);
    } catch (const std::exception& e) {
        if (CliSignals::stopSignal() != 0) return 128 + CliSignals::stopSignal();
        host.message(e.what());
        return kTrouble;
    }

    using Outcome = CompareSummary::Outcome;
    if (summary.outcome == Outcome::CheckFailed) return kTrouble;
    if (summary.outcome == Outcome::ZeroLength) {
        if (!args.quiet) reportLengths(host, summary);
        return kTrouble;
    }
    if (summary.outcome == Outcome::Aborted) {
        if (!args.quiet)
            host.message(
                CliText::format(tr("interrupted: %1 compared, %2 differing so far"),
                                {bytes(summary.compared), std::to_string(summary.differences)}));
        return 128 + CliSignals::stopSignal();
    }
    if (!args.quiet) {
        reportLengths(host, summary);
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
    return summary.differences == 0 && summary.size1 == summary.size2 ? kSame : kDifferent;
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
            writeStderr(
                CliText::format(tr("Try '%1 --help' for more information.\n"), {"kvirlon-cli"}));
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
