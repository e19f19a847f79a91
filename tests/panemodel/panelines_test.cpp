// The result pane's line store: every line reads back as the report's own
// text, whatever the offsets and options, in any order of reading; positions
// in the text; memory per line; memory given back on clear.
#include <gtest/gtest.h>

#include "rowname.h"
#include "sanitizers.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "panelines.h"
#include "reportlayout.h"

using kvirlon::ReportLayout;
using kvirlon::Representations;

namespace {

constexpr Representations kAll{};
constexpr Representations kHexOnly{false, true, false, false};
constexpr Representations kNone{false, false, false, false};
constexpr Representations kAsciiBin{true, false, false, true};

// One line to add: a text line when `text` is set, a difference otherwise.
struct Add {
    std::uint64_t offset = 0;
    std::uint8_t b1 = 0;
    std::uint8_t b2 = 0;
    Representations rep{};
    const char* text = nullptr;
};

// Adds the lines to the store and returns their expected texts. Difference
// lines go one by one when batch(i) is 0; otherwise runs of them with the
// same options go in batches of up to batch(i) lines, i counting batches.
template <typename BatchSize>
std::vector<std::string> fill(PaneLines& store, const std::vector<Add>& adds, BatchSize batch) {
    std::vector<std::string> want;
    std::vector<kvirlon::Difference> pending;
    Representations pendingRep{};
    std::size_t batches = 0;
    const auto flush = [&] {
        if (!pending.empty()) store.addDiffs(pending, pendingRep);
        pending.clear();
    };
    std::size_t limit = batch(batches);
    for (const Add& a : adds) {
        if (a.text) {
            flush();
            store.addText(a.text);
            want.emplace_back(a.text);
            continue;
        }
        want.push_back(ReportLayout::diffLine(a.offset, a.b1, a.b2, a.rep));
        if (limit == 0) {
            store.addDiff(a.offset, a.b1, a.b2, a.rep);
            limit = batch(++batches);
            continue;
        }
        if (!pending.empty() && a.rep != pendingRep) flush();
        pending.push_back({a.offset, a.b1, a.b2});
        pendingRep = a.rep;
        if (pending.size() >= limit) {
            flush();
            limit = batch(++batches);
        }
    }
    flush();
    return want;
}

// Every line, its length, where it starts in the text and the way back from
// each of its characters, checked against the expected texts; rows are read
// in `order`.
void expectLines(const PaneLines& store, const std::vector<std::string>& want,
                 const std::vector<std::size_t>& order) {
    ASSERT_EQ(store.size(), want.size());
    std::vector<std::uint64_t> start(want.size() + 1, 0);
    for (std::size_t r = 0; r < want.size(); ++r) start[r + 1] = start[r] + want[r].size() + 1;
    EXPECT_EQ(store.charCount(), want.empty() ? 0 : start.back() - 1);
    EXPECT_EQ(store.rowStart(want.size()), start.back());

    PaneLines::Scratch scratch;
    for (const std::size_t r : order) {
        ASSERT_EQ(store.line(r, scratch), want[r]) << "row " << r;
        ASSERT_EQ(store.lineLength(r), want[r].size()) << "row " << r;
        ASSERT_EQ(store.rowStart(r), start[r]) << "row " << r;
        ASSERT_EQ(store.rowAt(start[r]), r) << "first character of row " << r;
        ASSERT_EQ(store.rowAt(start[r + 1] - 1), r) << "line break of row " << r;
    }
    std::size_t longest = 0;
    for (const std::string& w : want) longest = std::max(longest, w.size());
    EXPECT_EQ(store.longestLength(), longest);
}

std::vector<std::size_t> inOrder(std::size_t n) {
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    return order;
}

struct SequenceCase {
    const char* name;
    std::vector<Add> adds;
};

std::vector<Add> consecutive(std::uint64_t from, std::size_t n, Representations rep) {
    std::vector<Add> adds;
    for (std::size_t i = 0; i < n; ++i)
        adds.push_back({from + i, std::uint8_t(i * 7), std::uint8_t(255 - i), rep});
    return adds;
}

std::vector<Add> join(std::initializer_list<std::vector<Add>> parts) {
    std::vector<Add> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const std::string kHeader = ReportLayout::headerLine(kAll);
const std::string kRule = ReportLayout::ruleLine(kHeader);

const SequenceCase kSequences[] = {
    {"HeaderRuleAndThreeDifferences",
     {{0, 0, 0, {}, kHeader.c_str()},
      {0, 0, 0, {}, kRule.c_str()},
      {0, 0x41, 0x0A, kAll},
      {4, 0xE9, 0x20, kAll},
      {7, 0x7F, 0xFF, kAll}}},
    {"OnlyTextLines", {{0, 0, 0, {}, ""}, {0, 0, 0, {}, "\xCA\xE2"}, {0, 0, 0, {}, "x"}}},
    {"ExtremeOffsetsAndBytes",
     {{UINT64_MAX, 0xFF, 0x00, kAll},
      {0, 0x00, 0xFF, kAll},
      {999'999, 1, 2, kAll},
      {1'000'000, 3, 4, kAll},
      {UINT64_MAX - 1, 5, 6, kAll},
      {1ull << 63, 7, 8, kAll}}},
    {"FallingOffsets", {{500, 1, 2, kAll}, {400, 3, 4, kAll}, {400, 5, 6, kAll}, {1, 7, 8, kAll}}},
    {"OptionsChangeMidBlock", join({consecutive(0, 100, kAll),
                                    consecutive(100, 3, kHexOnly),
                                    consecutive(103, 2, kNone),
                                    {{0, 0, 0, {}, "text between"}},
                                    consecutive(105, 600, kAsciiBin),
                                    consecutive(705, 1, kAll)})},
    {"BlockBoundariesWithDigitGrowth",
     join({consecutive(999'000, 2 * PaneLines::kBlockRows + 3, kAll),
           {{0, 0, 0, {}, kRule.c_str()}},
           consecutive(9'999'999'999, 9, kHexOnly)})},
};

class PaneLinesSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(PaneLinesSequence, EveryLineReadsBackAsTheReportText) {
    // One by one, in batches of 3 (groups of eight rows split between
    // batches) and of 700 (a batch over a block's end).
    for (const std::size_t batch : {0, 3, 700}) {
        SCOPED_TRACE(testing::Message() << "batch " << batch);
        PaneLines store;
        const std::vector<std::string> want =
            fill(store, GetParam().adds, [batch](std::size_t) { return batch; });
        expectLines(store, want, inOrder(want.size()));
        // Backwards: every block decoded again, away from the last one read.
        std::vector<std::size_t> back = inOrder(want.size());
        std::reverse(back.begin(), back.end());
        expectLines(store, want, back);
        // Each difference line gives its offset back, a text line none.
        const std::vector<Add>& adds = GetParam().adds;
        for (std::size_t i = 0; i < adds.size(); ++i) {
            const std::optional<std::uint64_t> offset =
                adds[i].text ? std::nullopt : std::optional(adds[i].offset);
            EXPECT_EQ(store.diffOffset(i), offset) << "row " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PaneLinesSequence, testing::ValuesIn(kSequences),
                         kvirlon::test::RowName());

// Many rows: mostly consecutive, some gaps (small and huge), falling offsets,
// options that change now and then, text lines here and there; rows read in
// order, at random, and while more are added.
TEST(PaneLines, RandomisedRowsAndOptionChangesReadBackInAnyOrder) {
    std::mt19937_64 random(20261215);
    const Representations reps[] = {kAll, kHexOnly, kNone, kAsciiBin, {true, true, false, false}};
    std::vector<Add> adds;
    std::uint64_t offset = 0;
    Representations rep = kAll;
    for (int i = 0; i < 60'000; ++i) {
        const unsigned roll = random() % 1000;
        if (roll < 3) {
            adds.push_back({0, 0, 0, {}, roll == 0 ? "" : kHeader.c_str()});
            continue;
        }
        if (roll < 10) rep = reps[random() % std::size(reps)];
        if (roll < 40)
            offset += 1 + random() % 300;
        else if (roll < 42)
            offset = random() >> (random() % 64);
        else
            offset += 1;
        adds.push_back({offset, std::uint8_t(random()), std::uint8_t(random()), rep});
    }

    // Batches of random sizes, as a run hands them over.
    const auto batch = [&random](std::size_t) -> std::size_t { return random() % 1100; };
    PaneLines store;
    const std::vector<Add> firstHalf(adds.begin(), adds.begin() + 30'001);
    std::vector<std::string> want = fill(store, firstHalf, batch);
    // The last block, only partly filled, is read and then grows.
    expectLines(store, want, {want.size() - 1, want.size() - 2});
    const std::vector<std::string> more =
        fill(store, std::vector<Add>(adds.begin() + 30'001, adds.end()), batch);
    want.insert(want.end(), more.begin(), more.end());

    expectLines(store, want, inOrder(want.size()));
    std::vector<std::size_t> shuffled = inOrder(want.size());
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    shuffled.resize(5'000);
    expectLines(store, want, shuffled);
}

TEST(PaneLines, PositionsOfAnEmptyStore) {
    PaneLines store;
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(store.charCount(), 0u);
    EXPECT_EQ(store.rowStart(0), 0u);
    EXPECT_EQ(store.longestLength(), 0u);
}

// Random against random: almost every offset differs, a few (one in 256) are
// equal and leave a gap. Memory, not time, is what is checked.
TEST(PaneLines, DenseDifferencesTakeAtMostThreeBytesALine) {
    std::mt19937_64 random(7);
    PaneLines store;
    store.addText(kHeader);
    store.addText(kRule);
    constexpr std::uint64_t kBytes = 4 << 20;
    for (std::uint64_t offset = 0; offset < kBytes; ++offset) {
        const auto b1 = std::uint8_t(random());
        const auto b2 = std::uint8_t(random());
        if (b1 != b2) store.addDiff(offset, b1, b2, kAll);
    }
    const double perLine = double(store.bytesUsed()) / double(store.size());
    EXPECT_LE(perLine, 3.0);
    EXPECT_GE(perLine, 2.0);  // the two bytes themselves cannot be squeezed
}

#if !KVIRLON_ASAN  // resident memory is the sanitizer's, not the store's
long long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = -1;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

TEST(PaneLines, ClearGivesTheMemoryBackToTheSystem) {
    PaneLines store;
    const long long before = residentBytes();
    ASSERT_GT(before, 0);
    // The rest of the program allocates too while the lines come in: small
    // blocks that stay keep the freed store from being the heap's free end.
    std::vector<std::unique_ptr<char[]>> others;
    for (int round = 0; round < 2; ++round) {  // a new run clears the last one's lines
        store.addText(kHeader);
        for (std::uint64_t i = 0; i < 10'000'000; ++i) {
            store.addDiff(i, std::uint8_t(i), std::uint8_t(i * 3 + 1), kAll);
            if (i % 100'000 == 0) others.emplace_back(new char[4096]);
        }
        ASSERT_GT(residentBytes() - before, 15ll << 20) << "the lines were not held in memory";
        store.clear();
        EXPECT_LT(residentBytes() - before, 10ll << 20) << "round " << round;
        EXPECT_EQ(store.size(), 0u);
    }
    // Still usable after clearing.
    store.addDiff(5, 1, 2, kAll);
    PaneLines::Scratch scratch;
    EXPECT_EQ(store.line(0, scratch), ReportLayout::diffLine(5, 1, 2, kAll));
}
#endif

}  // namespace
