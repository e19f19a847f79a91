// The difference finder (random access to the differences of two files) on
// any pair of files, block size and bound (input: block byte, bound byte,
// length of file 1 byte, then file 1's bytes and file 2's), held against a
// reference that looks at every offset in turn: the next difference from
// and the previous one before every offset up to past the longer file, as
// one search and as a search cut into bounds, agree with it.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "differencefinder.h"
#include "fuzzsupport.h"

namespace {

using kvirlon::DifferenceFinder;
using kvirlon::fuzz::require;
using Outcome = DifferenceFinder::Outcome;
using Result = DifferenceFinder::Result;

// Every offset of the common length in turn; the tail past the shorter
// file's end is one difference at its start.
Result referenceNext(const std::string& a, const std::string& b, std::uint64_t from) {
    const std::uint64_t common = std::min(a.size(), b.size());
    for (std::uint64_t k = from; k < common; ++k)
        if (a[k] != b[k]) return {Outcome::Found, k};
    if (a.size() != b.size() && from <= common) return {Outcome::Found, common};
    return {Outcome::End, 0};
}

Result referencePrevious(const std::string& a, const std::string& b, std::uint64_t before) {
    const std::uint64_t common = std::min(a.size(), b.size());
    if (a.size() != b.size() && before > common) return {Outcome::Found, common};
    for (std::uint64_t k = std::min(before, common); k > 0; --k)
        if (a[k - 1] != b[k - 1]) return {Outcome::Found, k - 1};
    return {Outcome::End, 0};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    require(out.good(), "cannot write a scratch file", path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kvirlon::fuzz::Input in(data, size);
    const std::size_t block = in.byte() % 64 + 1;
    const std::uint64_t bound = in.byte() % 48 + 1;
    const std::size_t length1 = in.byte();
    const std::string_view rest = in.rest();
    const std::string one(rest.substr(0, std::min(length1, rest.size())));
    const std::string two(rest.substr(one.size()));
    const std::string path1 = kvirlon::fuzz::scratchFile() + ".one";
    const std::string path2 = kvirlon::fuzz::scratchFile() + ".two";
    writeFile(path1, one);
    writeFile(path2, two);

    DifferenceFinder finder(block);
    finder.open(path1, path2);
    const std::uint64_t whole = std::uint64_t{1} << 62;
    const std::uint64_t last = std::max(one.size(), two.size()) + 2;
    for (std::uint64_t at = 0; at <= last; ++at) {
        const Result next = referenceNext(one, two, at);
        const Result previous = referencePrevious(one, two, at);
        require(finder.next(at, whole) == next, "next differs from the reference");
        require(finder.previous(at, whole) == previous, "previous differs from the reference");
        // Cut into bounds: each Bound answer names where to go on.
        Result r = finder.next(at, bound);
        for (std::uint64_t from = at; r.outcome == Outcome::Bound; r = finder.next(from, bound)) {
            require(r.offset == from + bound, "next's bound ends elsewhere");
            from = r.offset;
        }
        require(r == next, "next in bounds differs from the reference");
        r = finder.previous(at, bound);
        for (std::uint64_t before = at; r.outcome == Outcome::Bound;
             r = finder.previous(before, bound)) {
            require(r.offset == std::min(before, finder.commonLength()) - bound,
                    "previous's bound ends elsewhere");
            before = r.offset;
        }
        require(r == previous, "previous in bounds differs from the reference");
    }
    return 0;
}
