// Times building the viewer's AlignmentMap over two files in the viewer's
// steps (2 MiB of each file a step) and prints "<seconds> <slots> <gaps>
// <peak RSS KiB>".
// Usage: kvirlon_alignment_bench FILE1 FILE2
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "alignmentmap.h"
#include "differencefinder.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE1 FILE2\n", argv[0]);
        return 2;
    }
    kvirlon::DifferenceFinder finder;
    finder.open(argv[1], argv[2]);
    const auto start = std::chrono::steady_clock::now();
    kvirlon::AlignmentMap map(finder);
    while (!map.step(std::uint64_t{2} << 20)) {}
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%.4f %llu %zu %ld\n", took.count(),
                static_cast<unsigned long long>(map.knownSlots()), map.gaps(), usage.ru_maxrss);
    return map.state() == kvirlon::AlignmentMap::State::Done ? 0 : 1;
}
