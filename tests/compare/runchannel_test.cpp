// A run on its own thread through a RunChannel: the owner gets the same
// stages, lines and progress as a host on the run's thread would, in order;
// a hold blocks the run's thread, a stop given while held acts once the
// hold is lifted, the queue never runs ahead of the owner, and destroying
// the channel ends even a held run.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "runchannel.h"
#include "runfixture.h"

namespace kvirlon::test {
namespace {

// The owner's end: counts wakes, and takes events as a window would.
class Owner {
public:
    explicit Owner(const RunPaths& paths, const RunOptions& opts)
        : channel(paths, opts, [this] {
              std::lock_guard lock(m_);
              ++wakes_;
              cv_.notify_all();
          }) {}

    // The next waiting events, after waiting for a wake when there are none.
    std::vector<RunEvent> next() {
        for (;;) {
            int seen;
            {
                std::lock_guard lock(m_);
                seen = wakes_;
            }
            std::vector<RunEvent> events = channel.take(std::numeric_limits<std::size_t>::max());
            if (!events.empty()) return events;
            std::unique_lock lock(m_);
            cv_.wait(lock, [&] { return wakes_ != seen; });
        }
    }

    RunChannel channel;

private:
    std::mutex m_;
    std::condition_variable cv_;
    int wakes_ = 0;
};

// The run's thread as the system sees it: its state letter and CPU ticks.
struct ThreadLook {
    char state;
    unsigned long ticks;
};

ThreadLook lookAt(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    ThreadLook look{};
    std::string skip;
    rest >> look.state;
    for (int field = 4; field <= 13; ++field) rest >> skip;
    unsigned long utime = 0, stime = 0;
    rest >> utime >> stime;
    look.ticks = utime + stime;
    return look;
}

class RunChannelTest : public CompareRunTest {
protected:
    RunPaths runPaths() const { return {host.file1, host.file2, host.result}; }

    // Applies every event to `host` (the recording fake) until Finished.
    CompareSummary drain(Owner& owner, const std::function<void(const RunEvent&)>& atCheckpoint) {
        for (;;) {
            for (RunEvent& e : owner.next()) {
                switch (e.kind) {
                    case RunEvent::Kind::Stage:
                        host.stage(e.stage);
                        break;
                    case RunEvent::Kind::PathTaken:
                        host.pathTaken(e.file, e.text);
                        break;
                    case RunEvent::Kind::CheckFailed:
                        host.checkFailed(e.failure);
                        break;
                    case RunEvent::Kind::ReportLine:
                        host.reportLine(e.text);
                        break;
                    case RunEvent::Kind::Differences:
                        host.differences(e.found, e.rep);
                        break;
                    case RunEvent::Kind::Progress:
                        host.progress(e.progress);
                        break;
                    case RunEvent::Kind::Checkpoint:
                        atCheckpoint(e);
                        owner.channel.checkpointHandled();
                        break;
                    case RunEvent::Kind::Finished:
                        if (e.error) std::rethrow_exception(e.error);
                        return summary_;
                }
            }
        }
    }

    void start(Owner& owner, const CompareSettings& settings) {
        owner.channel.start([this, settings](CompareHost& h) {
            tid_ = static_cast<pid_t>(syscall(SYS_gettid));
            summary_ = CompareFiles(h, settings);
            returned_ = true;
            return summary_;
        });
    }

    // Waits until the run's thread sleeps, then checks over many looks that
    // it stays asleep and spends no CPU time.
    void expectAsleep() {
        while (tid_ == 0) std::this_thread::yield();
        while (lookAt(tid_).state != 'S') std::this_thread::yield();
        const ThreadLook first = lookAt(tid_);
        for (int i = 0; i < 2000; ++i) {
            const ThreadLook now = lookAt(tid_);
            ASSERT_EQ(now.state, 'S') << "look " << i;
            ASSERT_EQ(now.ticks, first.ticks) << "look " << i;
        }
    }

    std::atomic<pid_t> tid_{0};
    std::atomic<bool> returned_{false};
    CompareSummary summary_;
};

TEST_F(RunChannelTest, OwnerGetsWhatAHostOnTheRunsThreadGetsInOrder) {
    files(allBytes(30, 0), allBytes(30, 1));
    FakeHost direct = host;
    const CompareSummary same = CompareFiles(direct, literal);

    Owner owner(runPaths(), host.opts);
    start(owner, literal);
    const CompareSummary s = drain(owner, [](const RunEvent&) {});

    EXPECT_EQ(s.outcome, same.outcome);
    EXPECT_EQ(s.compared, 30u);
    EXPECT_EQ(host.events, direct.events);
    EXPECT_EQ(host.pane, direct.pane);
    EXPECT_EQ(host.gauge, direct.gauge);
    EXPECT_EQ(host.taken, direct.taken);
    EXPECT_EQ(host.events.back(), "done");
}

// In lockstep the owner acts between two checkpoints: a hold given at the
// second one shows at the next, an abort given while held changes nothing
// until the resume, then the run ends at once (12 offsets compared); the
// options changed at the first checkpoint count from the next line on.
TEST_F(RunChannelTest, HoldStopAndOptionsActAtTheCheckpointAfterTheyAreGiven) {
    files(allBytes(30, 0), allBytes(30, 1));
    Owner owner(runPaths(), host.opts);
    owner.channel.setLockstep(true);
    RunOptions hexOnly = host.opts;
    hexOnly.rep = kHexOnly;
    std::vector<bool> heldAt;
    start(owner, literal);
    const CompareSummary s = drain(owner, [&](const RunEvent& e) {
        heldAt.push_back(e.held);
        const std::size_t n = heldAt.size();
        if (n == 1) owner.channel.setOptions(hexOnly);
        if (n == 2) owner.channel.setHeld(true);
        if (n == 3) owner.channel.requestStop();
        if (n == 5) owner.channel.setHeld(false);
    });

    EXPECT_EQ(heldAt, (std::vector<bool>{false, false, true, true, true}));
    EXPECT_EQ(s.outcome, CompareSummary::Outcome::Aborted);
    EXPECT_EQ(s.compared, 12u);
    const OptionsAt at = [&](std::uint64_t i) { return i < 6 ? host.opts : hexOnly; };
    EXPECT_EQ(report(), joinCrLf(expectedLines(a_, b_, host.opts, at, 12, false)));
    EXPECT_EQ(host.notices, 0);
}

TEST_F(RunChannelTest, HeldRunSleepsUntilResumedThenFinishes) {
    files(allBytes(3000, 0), allBytes(3000, 1));
    Owner owner(runPaths(), host.opts);
    owner.channel.setHeld(true);
    start(owner, CompareSettings{});
    expectAsleep();
    owner.channel.setHeld(false);
    const CompareSummary s = drain(owner, [](const RunEvent&) {});

    EXPECT_EQ(s.outcome, CompareSummary::Outcome::Completed);
    EXPECT_EQ(s.compared, 3000u);
    EXPECT_EQ(host.pane.size(), 3003u);
}

// An owner that takes nothing holds the run back once the queue is full;
// taking lets it go on, and every line arrives.
TEST_F(RunChannelTest, RunWaitsForTheOwnerWhenTheQueueIsFull) {
    const std::size_t n = RunChannel::kQueuedDifferences + RunChannel::kQueuedDifferences / 2;
    files(allBytes(n, 0), allBytes(n, 1));
    host.opts.rep = kHexOnly;
    Owner owner(runPaths(), host.opts);
    start(owner, CompareSettings{});
    expectAsleep();
    EXPECT_FALSE(returned_) << "the run went on to its end with the queue full";
    const CompareSummary s = drain(owner, [](const RunEvent&) {});

    EXPECT_EQ(s.compared, n);
    EXPECT_EQ(host.pane.size(), n + 3);
}

TEST_F(RunChannelTest, DestroyingTheChannelEndsAHeldRun) {
    files(allBytes(3000, 0), allBytes(3000, 1));
    {
        Owner owner(runPaths(), host.opts);
        owner.channel.setHeld(true);
        start(owner, CompareSettings{});
        expectAsleep();
    }
    EXPECT_EQ(summary_.outcome, CompareSummary::Outcome::Aborted);
    EXPECT_LT(summary_.compared, 3000u);
}

}  // namespace
}  // namespace kvirlon::test
