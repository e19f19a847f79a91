// Times the viewer's background count of differences (DifferenceCount, the
// pass that also fills the overview strip) over two files, on a thread of
// its own as in the viewer; prints "<seconds> <differences> <peak RSS KiB>".
// Usage: kvirlon_count_bench FILE1 FILE2
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "differencecount.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE1 FILE2\n", argv[0]);
        return 2;
    }
    kvirlon::DifferenceCount count;
    std::atomic<bool> stop{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread pass([&] { count.run(argv[1], argv[2], stop); });
    pass.join();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const kvirlon::DifferenceCount::Progress p = count.progress();
    std::printf("%.4f %llu %ld\n", took.count(), static_cast<unsigned long long>(p.found),
                usage.ru_maxrss);
    return p.done ? 0 : 1;
}
