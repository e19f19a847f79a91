#pragma once
// A stand-in for the run's host: records every call a run makes and lets a
// test act inside the run's message pumps (as the window's handlers would).

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "comparehost.h"
#include "reportlayout.h"

namespace kvirlon {

inline void PrintTo(const RunFailure& f, std::ostream* os) {
    *os << "{file " << static_cast<int>(f.file) << ", cause " << static_cast<int>(f.cause)
        << ", errno " << f.err << ", offset " << f.offset << ", path \"" << f.path << "\"}";
}

}  // namespace kvirlon

namespace kvirlon::test {

class FakeHost : public CompareHost {
public:
    std::string file1, file2, result;
    RunPaths taken;  // paths as pathTaken() gave them
    RunOptions opts;
    bool isPaused = false;
    bool stop = false;

    // Called inside processMessages() / waitForMessages(), with the 1-based
    // number of that call.
    std::function<void(FakeHost&, int)> onPump;
    std::function<void(FakeHost&, int)> onWait;
    // Called after each batch of difference lines has been added to `pane`.
    std::function<void(FakeHost&)> onPaneDiffs;

    std::vector<std::string> pane;    // lines as the pane holds them (1251)
    std::vector<int> gauge;           // every progress value set
    std::vector<std::string> events;  // "clear", "show", "anim+", "anim-", "failed", "done"
    std::vector<RunFailure> failures;
    std::vector<std::uint64_t> progress;  // every progressBytes() count
    int pumps = 0;
    int waits = 0;
    int notices = 0;

    std::string file1Text() const override { return file1; }
    std::string file2Text() const override { return file2; }
    std::string resultText() const override { return result; }
    void pathTaken(RunFile file, const std::string& path) override {
        (file == RunFile::Input1   ? taken.File1Path
         : file == RunFile::Input2 ? taken.File2Path
                                   : taken.ResultPath) = path;
    }
    RunOptions options() const override { return opts; }

    void paneClear() override {
        pane.clear();
        events.push_back("clear");
    }
    void paneAddLine(const std::string& line) override { pane.push_back(line); }
    void paneAddDiffs(std::span<const PaneDiff> diffs, const Representations& rep) override {
        for (const PaneDiff& d : diffs)
            pane.push_back(ReportLayout::diffLine(d.offset, d.b1, d.b2, rep));
        if (onPaneDiffs) onPaneDiffs(*this);
    }
    void gaugeShow() override { events.push_back("show"); }
    void gaugeSetProgress(int percent) override { gauge.push_back(percent); }
    void progressBytes(std::uint64_t compared) override { progress.push_back(compared); }
    void animationStart() override { events.push_back("anim+"); }
    void animationStopAndHide() override { events.push_back("anim-"); }
    void checkFailed(const RunFailure& failure) override {
        failures.push_back(failure);
        events.push_back("failed");
    }
    void runDone() override {
        ++notices;
        events.push_back("done");
    }
    void processMessages() override {
        ++pumps;
        if (onPump) onPump(*this, pumps);
    }
    void waitForMessages() override {
        ++waits;
        if (onWait) onWait(*this, waits);
    }
    bool paused() const override { return isPaused; }
    bool stopRequested() const override { return stop; }
};

}  // namespace kvirlon::test
