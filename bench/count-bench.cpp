// Times the viewer's background count of differences (DifferenceCount, the
// pass that also fills the overview strip) over two files, on a thread of
// its own as in the viewer; or, given HEX bytes, the viewer's search for
// them in either file from the start (ByteSearch, in the viewer's steps of
// 2 MiB). Prints "<seconds> <differences, or the match's offset, or -1>
// <peak RSS KiB>".
// Usage: kvirlon_count_bench FILE1 FILE2 [HEX]
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "bytesearch.h"
#include "differencecount.h"
#include "differencefinder.h"
#include "searchpattern.h"

namespace {

long long search(const char* one, const char* two, const char* hex) {
    std::u32string text;
    for (const char* p = hex; *p != '\0'; ++p) text += static_cast<char32_t>(*p);
    const auto pattern = kvirlon::SearchPattern::bytes(kvirlon::SearchPattern::Kind::Hex, text);
    if (!pattern) return -2;
    kvirlon::DifferenceFinder finder;
    finder.open(one, two);
    kvirlon::ByteSearch s(finder, *pattern, kvirlon::ByteSearch::Where::Either,
                          kvirlon::ByteSearch::Direction::Forward, 0);
    while (!s.step(std::uint64_t{2} << 20)) {}
    return s.match() ? static_cast<long long>(s.match()->offset) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s FILE1 FILE2 [HEX]\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    long long result = 0;
    bool done = true;
    if (argc == 4) {
        result = search(argv[1], argv[2], argv[3]);
    } else {
        kvirlon::DifferenceCount count;
        std::atomic<bool> stop{false};
        std::thread pass([&] { count.run(argv[1], argv[2], stop); });
        pass.join();
        result = static_cast<long long>(count.progress().found);
        done = count.progress().done;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%.4f %lld %ld\n", took.count(), result, usage.ru_maxrss);
    return done && result != -2 ? 0 : 1;
}
