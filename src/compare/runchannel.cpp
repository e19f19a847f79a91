/*
 * Carries a comparison run's reports from its own thread to the owner's. Each CompareHost call
 * builds a RunEvent and push() appends it to a mutex-guarded queue, which the owner drains with
 * take(). A single condition variable serves every wait: push() waiting for room for differences,
 * checkpoint() waiting for a change or for a lockstep acknowledgement, and the destructor
 * releasing both. Options travel as one packed atomic byte, so the run reads them without the
 * lock. The Finished event is pushed after the run returns or throws.
 */
#include "runchannel.h"

#include <algorithm>
#include <utility>

namespace kvirlon {

RunChannel::RunChannel(RunPaths paths, RunOptions options, std::function<void()> wake)
    : paths_(std::move(paths)), wake_(std::move(wake)), options_(packed(options)) {}

RunChannel::~RunChannel() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        stop_ = true;
        held_ = false;
        // A non-lockstep checkpoint() waits for generation_ to change and does not test closed_,
        // so this increment is what releases a held run.
        ++generation_;
        // Clearing the queue and its count under the lock, with closed_ set, makes any push()
        // blocked for room return without queuing.
        queue_.clear();
        queuedDifferences_ = 0;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void RunChannel::start(std::function<CompareSummary(CompareHost&)> run) {
    thread_ = std::thread([this, run = std::move(run)] {
        RunEvent finished;
        finished.kind = RunEvent::Kind::Finished;
        try {
            finished.summary = run(*this);
        } catch (...) {
            finished.error = std::current_exception();
        }
        // Dropped like any other event when the channel has already closed.
        push(std::move(finished));
    });
}

// Bit 0 ascii, 1 hex, 2 dec, 3 bin, 4 toPane, 5 to866; hex with toPane alone packs to 2 | 16 = 18.
std::uint8_t RunChannel::packed(const RunOptions& o) {
    return static_cast<std::uint8_t>(o.rep.ascii | o.rep.hex << 1 | o.rep.dec << 2 |
                                     o.rep.bin << 3 | o.toPane << 4 | o.to866 << 5);
}

RunOptions RunChannel::options() const {
    const unsigned bits = options_.load();
    RunOptions o;
    o.rep.ascii = (bits & 1u) != 0;
    o.rep.hex = (bits & 2u) != 0;
    o.rep.dec = (bits & 4u) != 0;
    o.rep.bin = (bits & 8u) != 0;
    o.toPane = (bits & 16u) != 0;
    o.to866 = (bits & 32u) != 0;
    return o;
}

void RunChannel::changed() {
    {
        std::lock_guard lock(mutex_);
        ++generation_;
    }
    cv_.notify_all();
}

void RunChannel::setHeld(bool held) {
    // Set before changed() bumps generation_ under the lock, so a checkpoint() that saw the old
    // hold cannot miss the change.
    held_ = held;
    changed();
}

void RunChannel::requestStop() {
    stop_ = true;
    changed();
}

void RunChannel::setOptions(const RunOptions& options) {
    options_ = packed(options);
}

std::vector<RunEvent> RunChannel::take(std::size_t max) {
    std::vector<RunEvent> taken;
    {
        std::lock_guard lock(mutex_);
        const std::size_t n = std::min(max, queue_.size());
        taken.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            queuedDifferences_ -= queue_.front().found.size();
            taken.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        // Reset only once the queue is empty, so the next push() calls wake_ again; if events
        // remain, the owner must call take() again without a new wake.
        if (queue_.empty()) wakePending_ = false;
    }
    // Lets a push() waiting for room recheck the lowered count.
    cv_.notify_all();
    return taken;
}

void RunChannel::checkpointHandled() {
    {
        std::lock_guard lock(mutex_);
        ++checkpointsHandled_;
    }
    cv_.notify_all();
}

void RunChannel::push(RunEvent event) {
    bool wake = false;
    {
        std::unique_lock lock(mutex_);
        if (closed_) return;
        if (!event.found.empty()) {
            cv_.wait(lock, [&] {
                return closed_ || queuedDifferences_ + event.found.size() <= kQueuedDifferences;
            });
            if (closed_) return;
            queuedDifferences_ += event.found.size();
        }
        queue_.push_back(std::move(event));
        wake = !wakePending_;
        wakePending_ = true;
    }
    // Called after the lock is released, so wake_ can call take() without deadlocking on the
    // mutex.
    if (wake && wake_) wake_();
}

void RunChannel::checkpoint() {
    if (lockstep_) {
        RunEvent e;
        e.kind = RunEvent::Kind::Checkpoint;
        e.held = held_;
        std::uint64_t sent;
        {
            std::lock_guard lock(mutex_);
            // Checkpoints are numbered; the run waits until the owner has acknowledged this one.
            sent = ++checkpointsSent_;
        }
        push(std::move(e));
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return closed_ || checkpointsHandled_ >= sent; });
        return;
    }
    std::unique_lock lock(mutex_);
    if (!held_ || closed_) return;
    const std::uint64_t seen = generation_;
    cv_.wait(lock, [&] { return generation_ != seen; });
}

void RunChannel::stage(RunStage stage) {
    RunEvent e;
    e.kind = RunEvent::Kind::Stage;
    e.stage = stage;
    push(std::move(e));
}

void RunChannel::pathTaken(RunFile file, const std::string& path) {
    RunEvent e;
    e.kind = RunEvent::Kind::PathTaken;
    e.file = file;
    e.text = path;
    push(std::move(e));
}

void RunChannel::checkFailed(const RunFailure& failure) {
    RunEvent e;
    e.kind = RunEvent::Kind::CheckFailed;
    e.failure = failure;
    push(std::move(e));
}

void RunChannel::reportLine(const std::string& line1251) {
    RunEvent e;
    e.kind = RunEvent::Kind::ReportLine;
    e.text = line1251;
    push(std::move(e));
}

void RunChannel::differences(std::span<const Difference> found, const Representations& rep) {
    while (!found.empty()) {
        // 20000 differences go out as events of 8192, 8192 and 3616.
        const std::size_t n = std::min(found.size(), kDifferencesPerEvent);
        RunEvent e;
        e.kind = RunEvent::Kind::Differences;
        e.found.assign(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n));
        e.rep = rep;
        push(std::move(e));
        found = found.subspan(n);
    }
}

void RunChannel::progress(const RunProgress& progress) {
    RunEvent e;
    e.kind = RunEvent::Kind::Progress;
    e.progress = progress;
    push(std::move(e));
}

}  // namespace kvirlon
