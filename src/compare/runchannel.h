#pragma once
// A comparison run on a thread of its own, and the way between it and the
// thread that started it (a window's GUI thread).
//
// The run's side is a CompareHost: paths are those given at the start,
// options, held() and stopRequested() are values the owner sets at any time
// (atomics); everything the run tells goes into a queue as RunEvents, in the
// order told. The owner takes the events from the queue on its own thread;
// `wake` is called (on the run's thread) when events are waiting and the
// owner has taken none since the last call, so one queued call at a time is
// enough to drain.
//
// A held run blocks in checkpoint() until the hold is lifted or a stop or
// other change comes (no spinning). Differences wait for room when more than
// kQueuedDifferences of them are in the queue, so a run never gets far ahead
// of its owner. In lockstep (for tests) every checkpoint is a
// RunEvent::Checkpoint too, and the run waits there until the owner calls
// checkpointHandled(), so the owner acts exactly between two checkpoints.
//
// Destroying the channel stops the run (as an abort, a held one let go),
// drops what it still tells and waits for its thread.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comparehost.h"
#include "comparerun.h"

namespace kvirlon {

struct RunEvent {
    enum class Kind {
        Stage,        // stage
        PathTaken,    // file, text (the path)
        CheckFailed,  // failure
        ReportLine,   // text (1251)
        Differences,  // found, rep
        Progress,     // progress
        Checkpoint,   // held (lockstep only)
        Finished,     // summary, or error: the run's exception; always the last event
    };
    Kind kind = Kind::Stage;
    RunStage stage = RunStage::Started;
    RunFile file = RunFile::None;
    std::string text;
    RunFailure failure;
    std::vector<Difference> found;
    Representations rep;
    RunProgress progress;
    bool held = false;
    CompareSummary summary;
    std::exception_ptr error;
};

class RunChannel : public CompareHost {
public:
    // At most this many differences wait in the queue; a batch is queued in
    // events of at most kDifferencesPerEvent.
    static constexpr std::size_t kQueuedDifferences = std::size_t(1) << 20;
    static constexpr std::size_t kDifferencesPerEvent = 8192;

    RunChannel(RunPaths paths, RunOptions options, std::function<void()> wake);
    ~RunChannel() override;
    RunChannel(const RunChannel&) = delete;
    RunChannel& operator=(const RunChannel&) = delete;

    // Starts `run` on the channel's thread with the channel as its host; what
    // it returns, or an exception it throws, ends up in the Finished event.
    // Once only.
    void start(std::function<CompareSummary(CompareHost&)> run);

    // ---- The owner's side (any thread).
    void setHeld(bool held);
    void requestStop();
    void setOptions(const RunOptions& options);
    void setLockstep(bool on) { lockstep_ = on; }
    // Takes up to `max` waiting events, oldest first.
    std::vector<RunEvent> take(std::size_t max);
    // The owner has handled the last Checkpoint event (lockstep).
    void checkpointHandled();

    // ---- The run's side (its own thread).
    RunPaths paths() const override { return paths_; }
    RunOptions options() const override;
    bool held() const override { return held_.load(); }
    bool stopRequested() const override { return stop_.load(); }
    void checkpoint() override;
    void stage(RunStage stage) override;
    void pathTaken(RunFile file, const std::string& path) override;
    void checkFailed(const RunFailure& failure) override;
    void reportLine(const std::string& line1251) override;
    void differences(std::span<const Difference> found, const Representations& rep) override;
    void progress(const RunProgress& progress) override;

private:
    static std::uint8_t packed(const RunOptions& o);
    void push(RunEvent event);
    void changed();

    const RunPaths paths_;
    const std::function<void()> wake_;
    std::atomic<std::uint8_t> options_;
    std::atomic<bool> held_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> lockstep_{false};

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<RunEvent> queue_;
    std::size_t queuedDifferences_ = 0;
    bool wakePending_ = false;
    bool closed_ = false;                // the owner is gone: nothing more is queued
    std::uint64_t generation_ = 0;       // counts the owner's changes
    std::uint64_t checkpointsSent_ = 0;  // lockstep
    std::uint64_t checkpointsHandled_ = 0;
    std::thread thread_;
};

}  // namespace kvirlon
