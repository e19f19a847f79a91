// Random access to the differences of two files: next and previous
// difference from every interesting offset, checked against a byte-by-byte
// reference over the same bytes; searches cut into bounds agree with whole
// ones; holes, offsets past 4 GiB, files changed on disk.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "differencefinder.h"
#include "filedescriptor.h"
#include "ioerror.h"
#include "rowname.h"
#include "sparsefile.h"
#include "tempdir.h"

namespace kvirlon {

// Found 12, Bound 64, End 0 in failure messages (found by argument lookup).
void PrintTo(const DifferenceFinder::Result& r, std::ostream* os) {
    static const char* const kNames[] = {"Found", "Bound", "End"};
    *os << kNames[static_cast<int>(r.outcome)] << " " << r.offset;
}

namespace {

using namespace test;
using test::PrintTo;
using Outcome = DifferenceFinder::Outcome;
using Result = DifferenceFinder::Result;

// The reference: every offset of the common length looked at in turn, the
// tail past the shorter file's end as one difference at its start.
Result referenceNext(const std::string& a, const std::string& b, std::uint64_t from) {
    // The common length bounds the byte-by-byte scan; whatever lies past it exists in only one
    // file.
    const std::uint64_t common = std::min(a.size(), b.size());
    for (std::uint64_t k = from; k < common; ++k)
        if (a[k] != b[k]) return {Outcome::Found, k};
    // A longer file's tail counts as one difference at the common length, found from any start up
    // to it. With sizes 44 and 40 and no common difference, a start of 10 or 40 gives Found 40,
    // and 41 gives End.
    if (a.size() != b.size() && from <= common) return {Outcome::Found, common};
    return {Outcome::End, 0};
}

Result referencePrevious(const std::string& a, const std::string& b, std::uint64_t before) {
    const std::uint64_t common = std::min(a.size(), b.size());
    // Mirror of the tail rule: only a `before` past the common length reaches the tail's start.
    // With sizes 44 and 40, `before` 41 gives Found 40, while `before` 40 scans 39 down to 0.
    if (a.size() != b.size() && before > common) return {Outcome::Found, common};
    // Starting at min(before, common) and testing k - 1 returns the last difference strictly below
    // `before`; a `before` of 0 gives End at once.
    for (std::uint64_t k = std::min(before, common); k > 0; --k)
        if (a[k - 1] != b[k - 1]) return {Outcome::Found, k - 1};
    return {Outcome::End, 0};
}

// A search cut into bounds: called again from where each bound ends.
Result chainedNext(DifferenceFinder& f, std::uint64_t from, std::uint64_t bound) {
    Result r = f.next(from, bound);
    while (r.outcome == Outcome::Bound) {
        // Each Bound must stop exactly `bound` offsets past its start, which is where the next
        // piece of the search resumes.
        EXPECT_EQ(r.offset, from + bound) << "next from " << from;
        from = r.offset;
        r = f.next(from, bound);
    }
    return r;
}

Result chainedPrevious(DifferenceFinder& f, std::uint64_t before, std::uint64_t bound) {
    Result r = f.previous(before, bound);
    while (r.outcome == Outcome::Bound) {
        // The count runs down from `before` clamped to the common length. With common length 100,
        // `before` 120 and bound 30, the first piece stops at 70, then at 40, then at 10.
        EXPECT_EQ(r.offset, std::min(before, f.commonLength()) - bound)
            << "previous before " << before;
        before = r.offset;
        r = f.previous(before, bound);
    }
    return r;
}

std::string bytes(std::size_t n, char fill = 'a') {
    std::string s(n, fill);
    // Values cycle through seven letters from `fill`, so neighbouring bytes differ and the cycle
    // never lines up with the block sizes used here; bytes(3) is "abc".
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(fill + i % 7);
    return s;
}

// a with the bytes at the given offsets changed.
std::string changedAt(std::string a, std::initializer_list<std::size_t> at) {
    // XOR with a nonzero constant always changes the byte, but an offset given twice changes it
    // back.
    for (std::size_t k : at) a[k] = static_cast<char>(a[k] ^ 0x5a);
    return a;
}

// Differences scattered at a pseudo-random 1 in 50 offsets, and in bursts.
std::string scattered(const std::string& a) {
    std::string b = a;
    // A linear congruential step from a fixed seed picks the same offsets on every run; testing
    // the higher bits for a multiple of 50 selects about one offset in 50. Adding 1 always yields
    // a different byte, even when it wraps.
    std::uint32_t x = 12345;
    for (std::size_t k = 0; k < b.size(); ++k) {
        x = x * 1103515245u + 12345u;
        if ((x >> 16) % 50 == 0) b[k] = static_cast<char>(b[k] + 1);
    }
    return b;
}

struct FinderCase {
    std::string name;
    std::string one, two;
    // Block size passed to the finder's constructor.
    std::size_t block;
    bool sparse = false;  // both written with their zero pages as holes
};

std::vector<FinderCase> finderCases() {
    const std::string base = bytes(40);
    // Three whole 4096-byte pages and a partial one, so sparse copies can leave whole pages as
    // holes.
    const std::string zeros(3 * 4096 + 100, '\0');
    const std::string longer = bytes(5000);
    return {
        {"Identical", base, base, 8},
        {"DifferenceAtZero", base, changedAt(base, {0}), 8},
        {"DifferenceAtLastByte", base, changedAt(base, {39}), 8},
        {"DifferencesAtBlockEdges", base, changedAt(base, {7, 8, 15, 16, 31, 32}), 8},
        {"EveryByteDiffers", base,
         changedAt(base, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                          14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                          28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}),
         5},
        {"FirstLonger", base + "tail", changedAt(base, {3}), 8},
        {"SecondLongerNoCommonDifference", base, base + "tail", 8},
        {"FirstEmpty", "", base, 8},
        {"BothEmpty", "", "", 8},
        {"OneByteBlocks", base, changedAt(base, {0, 20, 39}), 1},
        {"ScatteredAcrossOddBlocks", longer, scattered(longer), 777},
        {"ScatteredInOneBlock", longer, scattered(longer), DifferenceFinder::kDefaultBlock},
        {"WordAndStepEdges", longer, changedAt(longer, {1023, 1024, 2047, 2055, 4999}), 4096},
        {"HolesInBoth", zeros, changedAt(zeros, {4095, 8192 + 5}), 3000, true},
        {"HoleAgainstData", zeros, changedAt(zeros, {12287, 12300}), 4096, true},
    };
}

class FinderTest : public testing::TestWithParam<FinderCase> {
protected:
    // Both files are written before opening, so the finder sees their full contents from the
    // start.
    void SetUp() override {
        const FinderCase& c = GetParam();
        if (c.sparse) {
            sparseCopy(dir.file("one"), c.one, 4096);
            sparseCopy(dir.file("two"), c.two, 4096);
        } else {
            dir.write("one", c.one);
            dir.write("two", c.two);
        }
        finder.open(dir.file("one"), dir.file("two"));
    }

    // Every offset where an answer may change, and a spread of others.
    std::set<std::uint64_t> offsets() const {
        const FinderCase& c = GetParam();
        const std::uint64_t longer = std::max(c.one.size(), c.two.size());
        // Starts at and past the longer file's end check that searches beginning beyond both files
        // answer correctly.
        std::set<std::uint64_t> at = {0, 1, longer, longer + 1, longer + 100};
        const auto around = [&](std::uint64_t k) {
            // Inserts k - 1, k and k + 1, clamped at 0, so each interesting offset is also tried
            // from both sides.
            for (std::uint64_t d = k > 0 ? k - 1 : 0; d <= k + 1; ++d) at.insert(d);
        };
        for (std::uint64_t k = 0; k < longer; ++k)
            if (k >= c.one.size() || k >= c.two.size() || c.one[k] != c.two[k]) around(k);
        // Block edges are where the finder moves from one read to the next.
        for (std::uint64_t k = 0; k <= longer; k += c.block) around(k);
        for (std::uint64_t k = 0; k <= longer; k += 37) at.insert(k);
        return at;
    }

    TempDir dir;
    // Constructed with the case's block size; SetUp opens it once `dir` holds both files.
    DifferenceFinder finder{GetParam().block};
};

TEST_P(FinderTest, NextAndPreviousAgreeWithReference) {
    const FinderCase& c = GetParam();
    EXPECT_EQ(finder.size(RunFile::Input1), c.one.size());
    EXPECT_EQ(finder.size(RunFile::Input2), c.two.size());
    // A bound far past any file here, so these searches never stop at a bound.
    const std::uint64_t whole = std::uint64_t(1) << 62;
    for (const std::uint64_t at : offsets()) {
        EXPECT_EQ(finder.next(at, whole), referenceNext(c.one, c.two, at)) << "next from " << at;
        EXPECT_EQ(finder.previous(at, whole), referencePrevious(c.one, c.two, at))
            << "previous before " << at;
    }
}

TEST_P(FinderTest, SearchesCutIntoBoundsAgreeWithWholeOnes) {
    const FinderCase& c = GetParam();
    const std::uint64_t longer = std::max(c.one.size(), c.two.size());
    // block + 3 makes bounds fall inside blocks, and longer / 7 + 1 cuts a search into about seven
    // pieces without being zero for empty files. For 40 bytes with block 8, the bounds are 11 and
    // 6, then 1 and 5 as well.
    std::vector<std::uint64_t> bounds = {c.block + 3, longer / 7 + 1};
    if (longer <= 100) bounds.insert(bounds.end(), {1, 5});
    for (const std::uint64_t bound : bounds) {
        for (const std::uint64_t at : offsets()) {
            EXPECT_EQ(chainedNext(finder, at, bound), referenceNext(c.one, c.two, at))
                << "next from " << at << " bound " << bound;
            EXPECT_EQ(chainedPrevious(finder, at, bound), referencePrevious(c.one, c.two, at))
                << "previous before " << at << " bound " << bound;
        }
    }
}

TEST_P(FinderTest, ReadsEitherFileAtAnyOffset) {
    const FinderCase& c = GetParam();
    char buf[16];
    for (const std::uint64_t at : offsets()) {
        for (const auto& [file, content] :
             {std::pair{RunFile::Input1, &c.one}, std::pair{RunFile::Input2, &c.two}}) {
            const std::size_t got = finder.read(file, at, buf, sizeof buf);
            // read returns how many bytes it copied: up to 16 inside the file and none from its
            // end onward.
            EXPECT_EQ(std::string(buf, got), at < content->size() ? content->substr(at, 16) : "")
                << "at " << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, FinderTest, testing::ValuesIn(finderCases()), RowName());

TEST(FinderBounds, ABoundEndsTheSearchWhereItSays) {
    TempDir dir;
    const std::string a = bytes(300);
    dir.write("one", a);
    dir.write("two", changedAt(a, {100, 200}));
    DifferenceFinder f(64);
    f.open(dir.file("one"), dir.file("two"));
    // A bound counts offsets looked at, [from, from + bound) forward. next(50, 51) covers 50
    // through 100 and finds 100. next(201, 99) covers 201 through 299, the last byte, and ends;
    // with 98 it stops at 299.
    EXPECT_EQ(f.next(0, 50), (Result{Outcome::Bound, 50}));
    EXPECT_EQ(f.next(50, 50), (Result{Outcome::Bound, 100}));
    EXPECT_EQ(f.next(50, 51), (Result{Outcome::Found, 100}));
    EXPECT_EQ(f.next(201, 99), (Result{Outcome::End, 0}));
    EXPECT_EQ(f.next(201, 98), (Result{Outcome::Bound, 299}));
    // Backward the bound covers [before - bound, before). previous(300, 100) reaches 200 and finds
    // it, while previous(100, 99) stops at 1 without looking at 0.
    EXPECT_EQ(f.previous(300, 99), (Result{Outcome::Bound, 201}));
    EXPECT_EQ(f.previous(300, 100), (Result{Outcome::Found, 200}));
    EXPECT_EQ(f.previous(100, 100), (Result{Outcome::End, 0}));
    EXPECT_EQ(f.previous(100, 99), (Result{Outcome::Bound, 1}));
}

// Two sparse files of 4 GiB and more: differences on both sides of 2^32
// are found by passing over the holes, in both directions.
TEST(FinderLargeFiles, DifferencesAroundFourGiB) {
    TempDir dir;
    const std::uint64_t g4 = std::uint64_t(1) << 32;
    const std::uint64_t size = g4 + 4096 * 3;
    sparseFile(dir.file("one"), size, {{0, 'a'}, {g4 - 1, 'x'}, {g4 + 1, 'y'}, {size - 1, 'z'}});
    sparseFile(dir.file("two"), size, {{0, 'b'}, {g4, 'q'}, {g4 + 1, 'y'}});
    DifferenceFinder f;
    f.open(dir.file("one"), dir.file("two"));

    // Offset 0 holds a and b, g4 - 1 holds x against a hole, g4 holds a hole against q, and size -
    // 1 holds z against a hole. The matching y at g4 + 1 is not a difference.
    const std::vector<std::uint64_t> expected = {0, g4 - 1, g4, size - 1};
    std::vector<std::uint64_t> forward, backward;
    const std::uint64_t whole = std::uint64_t(1) << 40;
    // next includes its start, so the search resumes one past each find; previous excludes its
    // `before`, so it resumes at the find itself.
    for (Result r = f.next(0, whole); r.outcome == Outcome::Found; r = f.next(r.offset + 1, whole))
        forward.push_back(r.offset);
    for (Result r = f.previous(size, whole); r.outcome == Outcome::Found;
         r = f.previous(r.offset, whole))
        backward.insert(backward.begin(), r.offset);
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(backward, expected);

    char buf[4];
    ASSERT_EQ(f.read(RunFile::Input1, g4 - 1, buf, 4), 4u);
    // A read across 2^32 returns x, the zero of the hole at g4, y, then zero again.
    EXPECT_EQ(std::string(buf, 4), std::string("x\0y\0", 4));
    // Only two bytes remain before the end, both in a hole, so they read as zeros.
    ASSERT_EQ(f.read(RunFile::Input2, size - 2, buf, 4), 2u);
    EXPECT_EQ(std::string(buf, 2), std::string(2, '\0'));
}

struct ChangeCase {
    std::string name;
    std::function<void(const std::string& path)> change;
    bool noticed;
};

void setModified(const std::string& path, long seconds) {
    // Sets both access and modification times to the same fixed second.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::vector<ChangeCase> changeCases() {
    return {
        {"Untouched", [](const std::string&) {}, false},
        {"ReadOnly", [](const std::string& p) { ::chmod(p.c_str(), 0400); }, false},
        {"Appended", [](const std::string& p) { writeFile(p, readFile(p) + "more"); }, true},
        {"CutShorter", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 3), 0); }, true},
        {"RewrittenSameSize",
         [](const std::string& p) {
             // The size stays 100, so only the contents and a modification time away from the
             // 500000 set before opening reveal the change.
             writeFile(p, std::string(readFile(p).size(), 'w'));
             setModified(p, 1000000);
         },
         true},
        {"Replaced",
         [](const std::string& p) {
             // The path now names a new file holding the same bytes, which must still count as a
             // change.
             writeFile(p + ".new", readFile(p));
             ASSERT_EQ(std::rename((p + ".new").c_str(), p.c_str()), 0);
         },
         true},
        {"Removed", [](const std::string& p) { ASSERT_EQ(::unlink(p.c_str()), 0); }, true},
    };
}

class FinderChangeTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(FinderChangeTest, EitherFileChangedOnDiskIsNoticed) {
    // Each change is tried on each file in turn, each time with a fresh directory and finder.
    for (const RunFile which : {RunFile::Input1, RunFile::Input2}) {
        TempDir dir;
        const std::string one = dir.write("one", bytes(100));
        const std::string two = dir.write("two", bytes(100));
        // Fixed times before opening make sure the rewritten case's new time differs from the
        // opening one.
        setModified(one, 500000);
        setModified(two, 500000);
        DifferenceFinder f;
        f.open(one, two);
        ASSERT_FALSE(f.changedOnDisk());
        GetParam().change(which == RunFile::Input1 ? one : two);
        EXPECT_EQ(f.changedOnDisk(), GetParam().noticed)
            << (which == RunFile::Input1 ? "file 1" : "file 2");
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, FinderChangeTest, testing::ValuesIn(changeCases()), RowName());

TEST(FinderChanges, AFileCutShorterEndsWhereItNowEnds) {
    TempDir dir;
    const std::string one = dir.write("one", bytes(100));
    const std::string two = dir.write("two", bytes(100));
    DifferenceFinder f(16);
    f.open(one, two);
    ASSERT_EQ(::truncate(two.c_str(), 37), 0);
    // After truncation the common length is 37 against 100, so the tail difference at 37 is found
    // in both directions.
    EXPECT_EQ(f.next(0, 1000), (Result{Outcome::Found, 37}));
    EXPECT_EQ(f.previous(100, 1000), (Result{Outcome::Found, 37}));
    // The missing tail counts once: the next search from past its start
    // finds nothing instead of each missing byte in turn.
    EXPECT_EQ(f.next(37, 1000), (Result{Outcome::Found, 37}));
    // Past the tail's start nothing is left, because the tail is a single difference.
    EXPECT_EQ(f.next(38, 1000), (Result{Outcome::End, 0}));
    EXPECT_EQ(f.next(60, 1000), (Result{Outcome::End, 0}));
}

struct OpenCase {
    std::string name;
    bool firstBad;
    std::string bad;  // "missing", "folder", "fifo", "socket" or "device"
    int err;
};

// A path of the kind asked for in dir; a socket stays bound while `bound`
// is open.
std::string badPath(const std::string& kind, TempDir& dir, FileDescriptor& bound) {
    // The directory itself stands for a folder and /dev/null for a character device; the other
    // kinds get a path inside `dir`.
    if (kind == "folder") return dir.path();
    if (kind == "device") return "/dev/null";
    const std::string path = dir.file(kind);
    if (kind == "fifo") {
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    }
    if (kind == "socket") {
        bound = FileDescriptor(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Copying at most one byte less than the zeroed sun_path keeps a terminating zero.
        path.copy(addr.sun_path, sizeof addr.sun_path - 1);
        EXPECT_EQ(::bind(bound.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    return path;
}

class FinderOpenTest : public testing::TestWithParam<OpenCase> {};

TEST_P(FinderOpenTest, AFileThatCannotBeOpenedIsNamed) {
    const OpenCase& c = GetParam();
    TempDir dir;
    const std::string good = dir.write("good", "abc");
    // Declared before badPath so the socket stays bound until the test ends.
    FileDescriptor bound;
    const std::string bad = badPath(c.bad, dir, bound);
    DifferenceFinder f;
    try {
        // The bad path goes in as file 1 or file 2, while the other is a readable file.
        f.open(c.firstBad ? bad : good, c.firstBad ? good : bad);
        FAIL() << "opened";
    } catch (const IoError& e) {
        // The failure must name the right input, the open cause, the errno of the case and the bad
        // path.
        EXPECT_EQ(e.failure(), (RunFailure{c.firstBad ? RunFile::Input1 : RunFile::Input2,
                                           FailureCause::OpenFailed, c.err, 0, bad}));
    }
    // A failed open leaves the finder closed.
    EXPECT_FALSE(f.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Failures, FinderOpenTest,
                         testing::Values(OpenCase{"FirstMissing", true, "missing", ENOENT},
                                         OpenCase{"SecondMissing", false, "missing", ENOENT},
                                         OpenCase{"SecondIsAFolder", false, "folder", EISDIR},
                                         // Refused at once: nothing waits for a writer.
                                         OpenCase{"FirstIsAFifo", true, "fifo", ESPIPE},
                                         OpenCase{"SecondIsAFifo", false, "fifo", ESPIPE},
                                         OpenCase{"FirstIsACharacterDevice", true, "device",
                                                  ESPIPE},
                                         OpenCase{"SecondIsASocket", false, "socket", ENXIO}),
                         RowName());

}  // namespace
}  // namespace kvirlon
