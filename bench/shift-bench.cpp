// Shift-aware comparison against the plain in-step comparison, on files.
//
//   kvirlon_shift_bench FOLDER [RUNS]
//
// Makes its pairs in FOLDER (kept between runs; /dev/shm keeps the disk out
// of the figures), then times each measurement RUNS times (default 5), each
// in a child process of its own so that its peak resident memory is its own,
// and prints medians, ratios against their goals and peak RSS. Both passes
// read with read() into their own buffers and hand each difference to the
// same consumer as an event; the in-step pass makes one event for each
// unequal pair, the aligner its own events.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "reportlayout.h"
#include "shiftaligner.h"
#include "shiftreportlayout.h"

using kvirlon::ShiftAligner;
using kvirlon::ShiftEvent;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// Prints the failed step, the path and errno's text, then exits with status 2; in a child this
// nonzero status makes runChild fail as well.
void die(const char* what, const std::string& path) {
    std::fprintf(stderr, "%s %s: %s\n", what, path.c_str(), std::strerror(errno));
    std::exit(2);
}

// True only when the file is there at exactly this size, so a file left short by an interrupted
// run is made again.
bool exists(const std::string& path, std::uint64_t size) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) == size;
}

// write may take fewer bytes than asked, so the loop carries on from where it stopped; a result of
// zero or less ends the program.
void writeAll(const std::string& path, const std::vector<std::uint8_t>& data) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) die("open", path);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n <= 0) die("write", path);
        done += static_cast<std::size_t>(n);
    }
    close(fd);
}

// Each 64-bit draw fills eight bytes at once and the tail takes the low byte of one draw each; the
// same seed always gives the same bytes, so seed 1 makes the same base for the identical,
// substituted and shifted files.
std::vector<std::uint8_t> randomBytes(std::uint64_t n, std::uint64_t seed) {
    std::vector<std::uint8_t> v(n);
    std::mt19937_64 gen(seed);
    std::uint64_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const std::uint64_t x = gen();
        std::memcpy(v.data() + k, &x, 8);
    }
    for (; k < n; ++k) v[k] = static_cast<std::uint8_t>(gen());
    return v;
}

// The consumer of both passes: folds every event into a checksum, so that
// neither pass can drop its events unseen.
// With lines, each event also becomes its report line (the default report's
// line for the in-step pass, the shift-aware one's for the aligner), written
// to /dev/null in blocks, as a report would cost.
struct Sink {
    // The checksum weighs offset1 three times, so an event whose two offsets are swapped still
    // changes the sum.
    std::uint64_t events = 0, sum = 0;
    bool lines = false, shiftLines = false;
    int devNull = -1;
    std::vector<char> buf;
    std::size_t used = 0;
    void take(const ShiftEvent& e) {
        ++events;
        sum += e.offset1 * 3 + e.offset2 + e.length + e.byte1 + e.byte2;
        if (!lines) return;
        // The 1 MiB buffer is only allocated on the first line, so event-only passes never pay for
        // it.
        if (buf.empty()) buf.resize(1 << 20);
        // Flushing before writing keeps room for the longest line plus "\r\n".
        if (used + kvirlon::ShiftReportLayout::kMaxLine + 2 > buf.size()) flush();
        char* p = buf.data() + used;
        used += shiftLines
                    ? kvirlon::ShiftReportLayout::writeLine(p, e, kvirlon::Representations{}, true)
                    : kvirlon::ReportLayout::writeDiffLine866(p, e.offset1, e.byte1, e.byte2,
                                                              kvirlon::Representations{});
        buf[used++] = '\r';
        buf[used++] = '\n';
    }
    void flush() {
        // A failed write ends the process with 2, which runChild reports as a failed child; used
        // is reset either way.
        if (used > 0 && write(devNull, buf.data(), used) < 0) std::exit(2);
        used = 0;
    }
};

// Set by child before its pass; each pass copies it into its Sink.
bool gLines = false;

int openIn(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) die("open", path);
    // The advice to read ahead sequentially is given to both files.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

// Returns 0 only at end of file; a read broken by a signal is retried rather than reported.
std::size_t readSome(int fd, std::uint8_t* to, std::size_t n, const std::string& path) {
    for (;;) {
        const ssize_t got = read(fd, to, n);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) die("read", path);
    }
}

// The plain comparison: both inputs in step over their common length, one
// event for each unequal pair.
Sink inStep(const std::string& p1, const std::string& p2) {
    // Each buffer is filled completely before comparing, so both hold the same file offsets; a
    // fill shorter than kBuf happens only at end of file.
    constexpr std::size_t kBuf = 256 * 1024;
    std::vector<std::uint8_t> b1(kBuf), b2(kBuf);
    const int f1 = openIn(p1), f2 = openIn(p2);
    Sink sink;
    sink.lines = gLines;
    sink.devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::uint64_t off = 0;
    for (;;) {
        std::size_t n1 = 0, n2 = 0, got;
        while (n1 < kBuf && (got = readSome(f1, b1.data() + n1, kBuf - n1, p1)) > 0) n1 += got;
        while (n2 < kBuf && (got = readSome(f2, b2.data() + n2, kBuf - n2, p2)) > 0) n2 += got;
        // Only the common length is compared; the tail of the longer file makes no events.
        const std::size_t n = std::min(n1, n2);
        constexpr std::size_t kBlock = 1024;
        // An equal 1024-byte block is passed over with one memcmp; the byte loop runs only inside
        // blocks that differ.
        for (std::size_t k = 0; k < n; k += kBlock) {
            const std::size_t m = std::min(kBlock, n - k);
            if (std::memcmp(b1.data() + k, b2.data() + k, m) == 0) continue;
            for (std::size_t t = k; t < k + m; ++t) {
                if (b1[t] != b2[t]) {
                    sink.take({ShiftEvent::Kind::Substitution, b1[t], b2[t], off + t, off + t, 1});
                }
            }
        }
        off += n;
        // For example, with files of 300 KiB and 600 KiB the first round compares 256 KiB, the
        // second has n1 = 44 KiB and n2 = 256 KiB, so n = 44 KiB and the loop stops.
        if (n < kBuf) break;
    }
    sink.flush();
    close(sink.devNull);
    close(f1);
    close(f2);
    return sink;
}

// The aligner owns the buffers: each side is read only while it has room, end of input is
// signalled when a read returns 0, and the events of each run are drained before the next read.
Sink aligned(const std::string& p1, const std::string& p2) {
    ShiftAligner aligner;
    const int f1 = openIn(p1), f2 = openIn(p2);
    Sink sink;
    sink.lines = gLines;
    sink.shiftLines = true;
    sink.devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    while (!aligner.done()) {
        if (aligner.room1() > 0 && !aligner.space1().empty()) {
            const auto space = aligner.space1();
            const std::size_t got = readSome(f1, space.data(), space.size(), p1);
            aligner.filled1(got);
            if (got == 0) aligner.end1();
        }
        if (aligner.room2() > 0 && !aligner.space2().empty()) {
            const auto space = aligner.space2();
            const std::size_t got = readSome(f2, space.data(), space.size(), p2);
            aligner.filled2(got);
            if (got == 0) aligner.end2();
        }
        for (const ShiftEvent& e : aligner.run()) sink.take(e);
    }
    sink.flush();
    close(sink.devNull);
    close(f1);
    close(f2);
    return sink;
}

struct Measure {
    double seconds;  // wall time of the pass
    double cpu;      // user + system time of the child
    double peakMiB;
    std::uint64_t events;
};

// One pass in a fresh process (this program again, with --child), so that
// its peak RSS and its CPU time are its own.
Measure runChild(bool shiftAware, bool lines, const std::string& p1, const std::string& p2) {
    // The pipe carries the child's single "seconds events" line back to the parent.
    int fds[2];
    if (pipe(fds) != 0) die("pipe", "");
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        const char* args[] = {"kvirlon_shift_bench",
                              "--child",
                              shiftAware ? "shifts" : "in-step",
                              lines ? "lines" : "events",
                              p1.c_str(),
                              p2.c_str(),
                              nullptr};
        // Re-running the same executable with exactly six arguments makes main take its --child
        // branch; if execv fails, status 127 makes the parent stop.
        execv("/proc/self/exe", const_cast<char* const*>(args));
        _exit(127);
    }
    close(fds[1]);
    char text[128] = {};
    std::size_t got = 0;
    ssize_t n;
    // At most 127 bytes are kept, so text always ends in a zero byte for sscanf.
    while (got + 1 < sizeof text && (n = read(fds[0], text + got, sizeof text - 1 - got)) > 0) {
        got += static_cast<std::size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    struct rusage ru {};
    // wait4 reports the resource use of this child alone, which is why each run is a process of
    // its own.
    wait4(pid, &status, 0, &ru);
    double secs = 0;
    unsigned long long events = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text, "%lf %llu", &secs, &events) != 2) {
        die("child", p1);
    }
    const double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                       static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    // ru_maxrss is in KiB on Linux, hence the division to get MiB.
    return {secs, cpu, static_cast<double>(ru.ru_maxrss) / 1024.0, events};
}

// Only the pass is timed, not process start or exit; the wall time and event count go to standard
// output for the parent.
int child(const std::string& mode, const std::string& out, const std::string& p1,
          const std::string& p2) {
    gLines = out == "lines";
    const auto t0 = std::chrono::steady_clock::now();
    const Sink s = mode == "shifts" ? aligned(p1, p2) : inStep(p1, p2);
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.6f %llu\n", secs, static_cast<unsigned long long>(s.events));
    return 0;
}

// With an even count this takes the upper middle value: of four sorted times it picks the third.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Summary {
    double wall, cpu, peakMiB;
    std::uint64_t events;
};

// Times are medians over the runs, the peak is the largest of them, and the event count is the
// last run's, since every run sees the same files.
Summary measure(bool shiftAware, bool lines, const std::string& p1, const std::string& p2,
                int runs) {
    std::vector<double> wall, cpu;
    double peak = 0;
    std::uint64_t events = 0;
    for (int r = 0; r < runs; ++r) {
        const Measure m = runChild(shiftAware, lines, p1, p2);
        wall.push_back(m.seconds);
        cpu.push_back(m.cpu);
        peak = std::max(peak, m.peakMiB);
        events = m.events;
    }
    return {median(wall), median(cpu), peak, events};
}

}  // namespace

int main(int argc, char** argv) {
    // Only runChild's own command line takes this branch.
    if (argc == 6 && std::string(argv[1]) == "--child") {
        return child(argv[2], argv[3], argv[4], argv[5]);
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string same1 = dir + "/shift-same1", same2 = dir + "/shift-same2",
                      subs = dir + "/shift-subs", shifts = dir + "/shift-shifts",
                      r16a = dir + "/shift-r16a", r16b = dir + "/shift-r16b",
                      r64a = dir + "/shift-r64a", r64b = dir + "/shift-r64b";
    const std::uint64_t big = 512 * kMiB;
    // If any of the three is missing or the wrong size, all three are made again, since subs is
    // same1 with 1000 bytes flipped by 0x5A.
    if (!exists(same1, big) || !exists(same2, big) || !exists(subs, big)) {
        std::vector<std::uint8_t> a = randomBytes(big, 1);
        writeAll(same1, a);
        writeAll(same2, a);
        std::mt19937_64 gen(2);
        for (int k = 0; k < 1000; ++k) a[gen() % big] ^= 0x5A;
        writeAll(subs, a);
    }
    // Only readability is checked here, because the size of this file depends on the edits drawn.
    if (access(shifts.c_str(), R_OK) != 0) {
        // 1000 insertions and deletions of 1 to 4096 bytes at random places.
        const std::vector<std::uint8_t> a = randomBytes(big, 1);
        std::mt19937_64 gen(3);
        std::vector<std::uint64_t> at(1000);
        for (auto& x : at) x = gen() % big;
        std::sort(at.begin(), at.end());
        std::vector<std::uint8_t> b;
        b.reserve(big + 4 * kMiB);
        std::uint64_t from = 0;
        for (const std::uint64_t p : at) {
            // A place that falls inside a range just deleted is skipped.
            if (p < from) continue;
            b.insert(b.end(), a.begin() + static_cast<std::ptrdiff_t>(from),
                     a.begin() + static_cast<std::ptrdiff_t>(p));
            const std::uint64_t n = 1 + gen() % 4096;
            // On an insertion the copy of a resumes at p, so nothing is lost; on a deletion up to
            // n bytes of a are left out, never past its end.
            if (gen() % 2) {
                const auto ins = randomBytes(n, gen());
                b.insert(b.end(), ins.begin(), ins.end());
                from = p;
            } else {
                from = std::min(big, p + n);
            }
        }
        b.insert(b.end(), a.begin() + static_cast<std::ptrdiff_t>(from), a.end());
        writeAll(shifts, b);
    }
    if (!exists(r16a, 16 * kMiB)) writeAll(r16a, randomBytes(16 * kMiB, 16));
    if (!exists(r16b, 16 * kMiB)) writeAll(r16b, randomBytes(16 * kMiB, 17));
    if (!exists(r64a, 64 * kMiB)) writeAll(r64a, randomBytes(64 * kMiB, 64));
    if (!exists(r64b, 64 * kMiB)) writeAll(r64b, randomBytes(64 * kMiB, 65));

    struct Row {
        const char* name;
        std::string a, b;        // the pair compared with shifts
        std::string refA, refB;  // the pair of the in-step reference
        double goal;
        bool lines = false;  // both passes build report lines
    };
    // The shifted rows are timed against the in-step pass on the identical pair, which is the cost
    // of reading the same amount of data.
    const Row rows[] = {
        {"identical 2 x 512 MiB", same1, same2, same1, same2, 1.05},
        {"1000 substitutions in 512 MiB", same1, subs, same1, subs, 1.05},
        {"1000 insertions/deletions <= 4 KiB in 512 MiB (ref: identical)", same1, shifts, same1,
         same2, 3.0},
        {"unrelated random 2 x 16 MiB", r16a, r16b, r16a, r16b, 3.0},
        {"unrelated random 2 x 64 MiB", r64a, r64b, r64a, r64b, 3.0},
        {"unrelated random 2 x 16 MiB, report lines built (866)", r16a, r16b, r16a, r16b, 3.0,
         true},
        {"1000 insertions/deletions, report lines built (ref: identical)", same1, shifts, same1,
         same2, 3.0, true},
    };
    std::printf(
        "medians of %d runs (wall time of the pass; CPU = user + system time of its process); "
        "peak RSS is the largest of the runs\n",
        runs);
    for (const Row& r : rows) {
        const Summary ref = measure(false, r.lines, r.refA, r.refB, runs);
        const Summary got = measure(true, r.lines, r.a, r.b, runs);
        const double wallRatio = got.wall / ref.wall, cpuRatio = got.cpu / ref.cpu;
        // "met" needs both ratios within the goal; a CPU ratio within it but a wall ratio beyond
        // it gets the middle verdict.
        const char* verdict = wallRatio <= r.goal && cpuRatio <= r.goal ? "met"
                              : cpuRatio <= r.goal ? "met on CPU, missed on wall"
                                                   : "MISSED";
        std::printf(
            "%s\n  in-step %.3f s wall %.3f s CPU %.1f MiB %llu events\n"
            "  shifts  %.3f s wall %.3f s CPU %.1f MiB %llu events\n"
            "  ratio wall %.2f CPU %.2f, goal %.2f: %s\n",
            r.name, ref.wall, ref.cpu, ref.peakMiB, static_cast<unsigned long long>(ref.events),
            got.wall, got.cpu, got.peakMiB, static_cast<unsigned long long>(got.events), wallRatio,
            cpuRatio, r.goal, verdict);
        // Flushing after each row shows it as soon as it is measured, even when the output goes to
        // a pipe.
        std::fflush(stdout);
    }
    return 0;
}
