/*
 * Carries out the command-line side of a comparison run. CliHost answers the run's questions from
 * the parsed arguments, turns each RunFailure into one translated line on the message descriptor,
 * and drives the progress line from the run's stage and progress calls. Every message clears the
 * progress line before writing, so the two never share a row. The stop request is read from
 * ProcessSignals, and an interrupted call caused by that stop is not reported as a failure.
 */
#include "clihost.h"

#include <cerrno>
#include <cstring>

#include "clitext.h"
#include "filedescriptor.h"
#include "processsignals.h"

namespace kvirlon {

CliHost::CliHost(const CliArguments& args, int errFd, bool showProgress)
    : args_(args), errFd_(errFd), progress_(errFd, showProgress) {}

void CliHost::message(const std::string& text) {
    progress_.clear();
    // errFd_ is only borrowed here, so the wrapper gives it up again after the write instead of
    // keeping it.
    FileDescriptor err(errFd_);
    err.writeAll("kvirlon-cli: " + text + "\n");
    err.release();
}

std::string CliHost::fileName(RunFile file, const std::string& path) {
    if (path != "-") return path;
    return file == RunFile::Report ? CliText::tr("standard output") : CliText::tr("standard input");
}

// Causes with their own wording return early; OpenFailed and Io fall through to the strerror text
// for f.err, prefixed with the file's name.
std::string CliHost::describe(const RunFailure& f) {
    const std::string name = fileName(f.file, f.path);
    switch (f.cause) {
        // The path is empty here, so the operand's name stands in for it.
        case FailureCause::EmptyPath:
            // Named as the help names the operands, in the user's language.
            return CliText::format(CliText::tr("%1: empty file name"),
                                   {f.file == RunFile::Report   ? CliText::tr("REPORT")
                                    : f.file == RunFile::Input2 ? CliText::tr("FILE2")
                                                                : CliText::tr("FILE1")});
        case FailureCause::ReportIsInput:
            return CliText::format(CliText::tr("%1: is one of the input files; not overwritten"),
                                   {name});
        case FailureCause::ShortInput:
            return CliText::format(CliText::tr("%1: ended at offset %2"),
                                   {name, std::to_string(f.offset)});
        case FailureCause::ZeroLength:
            return CliText::format(CliText::tr("%1: no common bytes to compare"), {name});
        case FailureCause::OpenFailed:
        case FailureCause::Io:
            break;
    }
    // An err of 0 means no errno was recorded, so a generic translated text is used instead.
    std::string reason = f.err != 0 ? std::strerror(f.err) : CliText::tr("I/O error");
    // A failure tied to no file has no name to put in front.
    if (f.file == RunFile::None) return reason;
    // A report cut short by a failed write or close says so.
    if (f.file == RunFile::Report &&
        (f.operation == RunOperation::Write || f.operation == RunOperation::Close))
        return CliText::format(CliText::tr("%1: %2; the report is incomplete"), {name, reason});
    return name + ": " + reason;
}

void CliHost::checkFailed(const RunFailure& failure) {
    // An EINTR while a stop signal is pending is the stop itself, so nothing is written; the same
    // errno with no signal pending is still reported.
    if (failure.err == EINTR && ProcessSignals::stopSignal() != 0) return;
    message(describe(failure));
}

void CliHost::stage(RunStage stage) {
    // Never reset, so once Comparing has been seen it stays true.
    if (stage == RunStage::Comparing) reportStarted_ = true;
    if (stage == RunStage::Ended || stage == RunStage::Failed) progress_.clear();
}

void CliHost::progress(const RunProgress& p) {
    if (p.totalKnown)
        progress_.percent(p.percent());
    else
        progress_.bytes(p.done);
}

bool CliHost::stopRequested() const {
    return ProcessSignals::stopSignal() != 0;
}

}  // namespace kvirlon
