#pragma once
// The command-line front end's side of a comparison run: paths and options
// from the command line, messages on standard error, a progress bar when
// standard error is a terminal, Ctrl+C as the abort button. There is no
// pane and no pause.

#include <csignal>
#include <string>

#include "cliarguments.h"
#include "comparehost.h"

namespace kvirlon {

class CliHost : public CompareHost {
public:
    // errFd receives the messages; showProgress turns the bar on.
    CliHost(const CliArguments& args, int errFd, bool showProgress);

    // Makes SIGINT (Ctrl+C) request the abort; a second Ctrl+C ends the
    // program at once.
    static void installInterruptHandler();
    static bool interrupted();

    // Writes "kvirlon-cli: <text>\n" to the message descriptor, clearing the
    // progress bar first.
    void message(const std::string& text);

    // Writes all of text to fd, as far as fd takes it (errors are dropped:
    // there is nowhere left to report them).
    static void writeAll(int fd, const std::string& text);

    std::string file1Text() const override { return args_.file1; }
    std::string file2Text() const override { return args_.file2; }
    std::string resultText() const override { return args_.report; }
    RunOptions options() const override { return args_.options; }

    void paneClear() override {}
    void paneAddLine(const std::string&) override {}
    void paneAddDiff(std::uint64_t, std::uint8_t, std::uint8_t, const Representations&) override {}

    void gaugeShow() override {}
    void gaugeSetProgress(int percent) override;
    void animationStart() override {}
    void animationStopAndHide() override { clearBar(); }

    // Says what failed, in the window's words.
    void checkFailed(const RunFailure& failure) override;
    void runDone() override {}

    void processMessages() override {}
    void waitForMessages() override {}
    bool paused() const override { return false; }
    bool stopRequested() const override { return interrupted(); }

private:
    void clearBar();

    CliArguments args_;
    int errFd_;
    bool showProgress_;
    bool barShown_ = false;
    int lastPercent_ = -1;
};

}  // namespace kvirlon
