#pragma once
// The event loop's stalls, as benchmarks measure them: a 1 ms timer records
// the time between its ticks while it runs. Header only, for the benchmark
// programs.
//
// On a busy machine a stretch also holds the time the GUI thread waited for a
// processor; the CPU time the thread itself used in its longest-working
// stretch (maxGapCpuMs) tells the work apart from that wait.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <vector>

// Longest time between two ticks of a 1 ms timer while it runs.
class GapMeter {
public:
    GapMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        clock_.start();
        last_ = 0;
        lastCpu_ = threadCpuNs();
        timer_.start();
    }
    void stop() {
        tick();
        timer_.stop();
    }
    double maxGapMs() const { return maxNs_ / 1e6; }
    double maxGapCpuMs() const { return maxCpuNs_ / 1e6; }
    int gapsOver20ms() const { return over20_; }
    double medianGapMs() {
        if (gapsNs_.empty()) return 0;
        auto middle = gapsNs_.begin() + gapsNs_.size() / 2;
        std::nth_element(gapsNs_.begin(), middle, gapsNs_.end());
        return *middle / 1e6;
    }

private:
    void tick() {
        const qint64 now = clock_.nsecsElapsed();
        const qint64 gap = now - last_;
        const qint64 cpu = threadCpuNs();
        maxNs_ = std::max(maxNs_, gap);
        maxCpuNs_ = std::max(maxCpuNs_, cpu - lastCpu_);
        lastCpu_ = cpu;
        gapsNs_.push_back(gap);
        if (gap > 20'000'000) ++over20_;
        last_ = now;
    }
    static qint64 threadCpuNs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 maxNs_ = 0;
    qint64 lastCpu_ = 0;
    qint64 maxCpuNs_ = 0;
    int over20_ = 0;
    std::vector<qint64> gapsNs_;
};
