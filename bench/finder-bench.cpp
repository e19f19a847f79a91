// Times DifferenceFinder::next from offset 0 over two files (the jump of the
// viewer's F3) and prints "<seconds> <offset found or -1> <peak RSS KiB>".
// Usage: kvirlon_finder_bench FILE1 FILE2
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "differencefinder.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE1 FILE2\n", argv[0]);
        return 2;
    }
    kvirlon::DifferenceFinder finder;
    finder.open(argv[1], argv[2]);
    const auto start = std::chrono::steady_clock::now();
    const kvirlon::DifferenceFinder::Result r = finder.next(0, std::uint64_t(1) << 62);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const bool found = r.outcome == kvirlon::DifferenceFinder::Outcome::Found;
    std::printf("%.4f %lld %ld\n", took.count(), found ? static_cast<long long>(r.offset) : -1LL,
                usage.ru_maxrss);
    return 0;
}
