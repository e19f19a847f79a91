#pragma once
// The command-line front end's side of a comparison run: paths and options
// from the command line, messages on standard error (in the user's
// language, naming the file: "kvirlon-cli: FILE: reason"), a progress line
// when standard error is a terminal, the stop signals as the abort button.
// There is no pane and no pause.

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

    std::string file1Text() const override { return args_.file1; }
    std::string file2Text() const override { return args_.file2; }
    std::string resultText() const override { return args_.report; }
    RunOptions options() const override { return args_.runOptions(); }

    void paneClear() override {}
    void paneAddLine(const std::string&) override {}
    void paneAddDiffs(std::span<const PaneDiff>, const Representations&) override {}

    void gaugeShow() override {}
    void gaugeSetProgress(int percent) override;
    void progressBytes(std::uint64_t compared) override { progress_.bytes(compared); }
    // The run starts its animation once the report's opening lines are
    // written: from then on the report is no longer the old one.
    void animationStart() override { reportStarted_ = true; }
    bool reportStarted() const { return reportStarted_; }
    void animationStopAndHide() override { progress_.clear(); }

    // Words the failure, unless a stop signal broke off the open that failed.
    void checkFailed(const RunFailure& failure) override;
    void runDone() override {}

    void processMessages() override {}
    void waitForMessages() override {}
    bool paused() const override { return false; }
    bool stopRequested() const override;

private:
    CliArguments args_;
    int errFd_;
    ProgressLine progress_;
    bool started_ = false;  // the run's opening call of the gauge has come
    bool reportStarted_ = false;
};

}  // namespace kvirlon
