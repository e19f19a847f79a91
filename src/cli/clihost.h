#pragma once
// The command-line front end's side of a comparison run: paths and options
// from the command line, messages on standard error (in the user's
// language, naming the file: "kvirlon-cli: FILE: reason"), a progress line
// when standard error is a terminal, the stop signals as the stop request.
// The report's lines are not wanted back, and there is no hold.

#include <string>

#include "cliarguments.h"
#include "comparehost.h"
#include "ioerror.h"
#include "progressline.h"

namespace kvirlon {

class CliHost : public CompareHost {
public:
    // errFd receives the messages; showProgress turns the progress line on.
    CliHost(const CliArguments& args, int errFd, bool showProgress);

    // Writes "kvirlon-cli: <text>\n" to the message descriptor, clearing the
    // progress line first. Failures to write are dropped: there is nowhere
    // left to report them.
    void message(const std::string& text);

    // How a file is named in messages: its path as given, "-" as standard
    // input (an input) or standard output (the report).
    static std::string fileName(RunFile file, const std::string& path);
    // The message for a failure of the run (without "kvirlon-cli: ").
    static std::string describe(const RunFailure& failure);

    RunPaths paths() const override { return {args_.file1, args_.file2, args_.report}; }
    RunOptions options() const override { return args_.runOptions(); }
    // There is no pause; the stop signals ask for a stop.
    bool held() const override { return false; }
    bool stopRequested() const override;
    void checkpoint() override {}

    // Comparing: from then on the report is no longer the old one. Ended
    // and Failed take the progress line away.
    void stage(RunStage stage) override;
    bool reportStarted() const { return reportStarted_; }
    // Words the failure, unless a stop signal broke off the open that failed.
    void checkFailed(const RunFailure& failure) override;
    void reportLine(const std::string&) override {}
    void differences(std::span<const Difference>, const Representations&) override {}
    // A bar with the percentage, or the bytes compared of a stream.
    void progress(const RunProgress& progress) override;

private:
    CliArguments args_;
    int errFd_;
    ProgressLine progress_;
    bool reportStarted_ = false;
};

}  // namespace kvirlon
