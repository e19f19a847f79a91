#pragma once
// The command-line front end's side of a comparison run: paths and options
// from the command line, messages on standard error, a progress line when
// standard error is a terminal, the stop signals as the abort button.
// There is no pane and no pause.

#include <string>

#include "cliarguments.h"
#include "comparehost.h"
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

    std::string file1Text() const override { return args_.file1; }
    std::string file2Text() const override { return args_.file2; }
    std::string resultText() const override { return args_.report; }
    RunOptions options() const override { return args_.runOptions(); }

    void paneClear() override {}
    void paneAddLine(const std::string&) override {}
    void paneAddDiff(std::uint64_t, std::uint8_t, std::uint8_t, const Representations&) override {}

    void gaugeShow() override {}
    void gaugeSetProgress(int percent) override;
    void animationStart() override {}
    void animationStopAndHide() override { progress_.clear(); }

    // Says what failed, in the window's words.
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
};

}  // namespace kvirlon
