#include "cliapp.h"

#include <unistd.h>

#include <algorithm>
#include <exception>

#include "clihost.h"
#include "comparerun.h"
#include "ioerror.h"

#ifndef KVIRLON_VERSION
#define KVIRLON_VERSION "unknown"
#endif

namespace kvirlon {

namespace {

constexpr int kSame = 0, kDifferent = 1, kTrouble = 2, kInterrupted = 130;

std::string bytes(std::uint64_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// What the report leaves out: the tail of the longer file, as cmp says it.
void reportLengths(CliHost& host, const CompareSummary& s) {
    const RunPaths& paths = s.paths;
    if (s.size1 == s.size2) return;
    const bool firstShorter = s.size1 < s.size2;
    const std::string& shorter = firstShorter ? paths.File1Path : paths.File2Path;
    const std::string& longer = firstShorter ? paths.File2Path : paths.File1Path;
    const std::uint64_t common = firstShorter ? s.size1 : s.size2;
    const std::uint64_t rest = (firstShorter ? s.size2 : s.size1) - common;
    const std::string where =
        common == 0 ? "which is empty" : "after byte " + std::to_string(common);
    host.message("EOF on " + shorter + " " + where + "; the last " + bytes(rest) + " of " + longer +
                 " were not compared");
}

}  // namespace

std::string CliApp::errorReportText(const std::string& text) {
    if (text.empty() || static_cast<unsigned char>(text.back()) <= '.') return text;
    return text + ".";
}

int CliApp::run(const std::vector<std::string>& args) {
    CliArguments parsed;
    std::string error;
    if (!CliArguments::parse(args, parsed, error)) {
        CliHost::writeAll(
            2, "kvirlon-cli: " + error + "\nTry 'kvirlon-cli --help' for more information.\n");
        return kTrouble;
    }
    if (parsed.action == CliArguments::Action::Help) {
        CliHost::writeAll(1, CliArguments::helpText());
        return kSame;
    }
    if (parsed.action == CliArguments::Action::Version) {
        CliHost::writeAll(1, std::string("kvirlon-cli (Kvirlon) ") + KVIRLON_VERSION + "\n");
        return kSame;
    }

    const bool toStdout = parsed.report == "-";
    const bool progress = ::isatty(2) && !(toStdout && ::isatty(1));
    CliHost host(parsed, 2, progress);
    CliHost::installInterruptHandler();
    CompareSettings settings;
    if (toStdout) settings.reportFd = 1;

    CompareSummary summary;
    try {
        summary = CompareFiles(host, settings);
    } catch (const std::exception& e) {
        host.message(errorReportText(e.what()));
        return CliHost::interrupted() ? kInterrupted : kTrouble;
    }

    using Outcome = CompareSummary::Outcome;
    if (summary.outcome == Outcome::CheckFailed) return kTrouble;
    if (summary.outcome != Outcome::Aborted) reportLengths(host, summary);
    if (summary.outcome == Outcome::ZeroLength) return kTrouble;

    const std::string found = std::to_string(summary.differences) + " differing " +
                              (summary.differences == 1 ? "byte" : "bytes");
    if (summary.outcome == Outcome::Aborted) {
        host.message("interrupted after " + bytes(summary.compared) + " of " +
                     std::to_string(std::min(summary.size1, summary.size2)) + ": " + found +
                     " so far");
        return kInterrupted;
    }
    host.message(found + " in " + bytes(summary.compared) + " compared");
    if (CliHost::interrupted()) return kInterrupted;
    return summary.differences == 0 ? kSame : kDifferent;
}

}  // namespace kvirlon
