#pragma once
// A stand-in for the run's host: records every call a run makes and lets a
// test act at the run's checkpoints (as the window's commands would).

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "comparehost.h"
#include "reportlayout.h"
#include "shiftreportlayout.h"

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

    // Called inside a checkpoint reached while going / while held, with the
    // 1-based number of such checkpoints.
    std::function<void(FakeHost&, int)> onPump;
    std::function<void(FakeHost&, int)> onWait;
    // Called after each batch of differences has been added to `pane`.
    std::function<void(FakeHost&)> onPaneDiffs;

    std::vector<std::string> pane;  // lines as a pane would hold them (1251)
    // The gauge a window would show: 0 at the start, each checkpoint's
    // percentage of a known total, 100 at the end.
    std::vector<int> gauge;
    // "clear" (Started with toPane), "show" (Started), "anim+" (Comparing),
    // "anim-" (Ended, Failed), "failed" (checkFailed), "done" (Done).
    std::vector<std::string> events;
    std::vector<RunFailure> failures;
    std::vector<std::uint64_t> streamed;  // the bytes done of every progress of a stream
    int pumps = 0;
    int waits = 0;
    int notices = 0;

    RunPaths paths() const override { return {file1, file2, result}; }
    RunOptions options() const override { return opts; }
    bool held() const override { return isPaused; }
    bool stopRequested() const override { return stop; }
    void checkpoint() override {
        if (isPaused) {
            ++waits;
            if (onWait) onWait(*this, waits);
        } else {
            ++pumps;
            if (onPump) onPump(*this, pumps);
        }
    }

    void stage(RunStage stage) override {
        switch (stage) {
            case RunStage::Started:
                if (opts.toPane) {
                    pane.clear();
                    events.push_back("clear");
                }
                events.push_back("show");
                gauge.push_back(0);
                break;
            case RunStage::Comparing:
                events.push_back("anim+");
                break;
            case RunStage::Ended:
                gauge.push_back(100);
                events.push_back("anim-");
                break;
            case RunStage::Failed:
                events.push_back("anim-");
                break;
            case RunStage::Done:
                ++notices;
                events.push_back("done");
                break;
        }
    }
    void pathTaken(RunFile file, const std::string& path) override {
        (file == RunFile::Input1   ? taken.file1
         : file == RunFile::Input2 ? taken.file2
                                   : taken.report) = path;
    }
    void checkFailed(const RunFailure& failure) override {
        failures.push_back(failure);
        events.push_back("failed");
    }
    void reportLine(const std::string& line) override { pane.push_back(line); }
    void differences(std::span<const Difference> found, const Representations& rep) override {
        for (const Difference& d : found)
            pane.push_back(ReportLayout::diffLine(d.offset, d.b1, d.b2, rep));
        if (onPaneDiffs) onPaneDiffs(*this);
    }
    void shiftEvents(std::span<const ShiftEvent> found, const Representations& rep) override {
        for (const ShiftEvent& e : found) pane.push_back(ShiftReportLayout::line(e, rep, false));
    }
    void progress(const RunProgress& p) override {
        if (p.totalKnown)
            gauge.push_back(p.percent());
        else
            streamed.push_back(p.done);
    }
};

}  // namespace kvirlon::test
