// How close the shift-aware comparison comes to the edits that made a pair.
//
//   kvirlon_shift_quality [CASES] [BOUND]
//
// For each kind of data and each kind of edit, CASES pairs (default 100)
// are made from a known edit script (tests/compare/editedpairs.h), compared
// with the given bound (default 64K) and checked to describe both inputs
// exactly. The ratio of a case is the bytes its report marks (one for each
// substitution, the length of each range) to the bytes its edits changed.
// Printed for each kind of data and each kind of edit: the share of cases
// at a ratio of 1 or less, the median, the 90th percentile and the worst
// ratio, and the worst case's edit script.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "alignmentcheck.h"
#include "editedpairs.h"

using namespace kvirlon;
using namespace kvirlon::test;

namespace {

struct Row {
    std::vector<double> ratios;
    double worst = 0;
    std::string worstScript;
    int invalid = 0;
};

void print(const char* name, Row& r) {
    std::vector<double>& v = r.ratios;
    std::sort(v.begin(), v.end());
    const auto good = std::count_if(v.begin(), v.end(), [](double x) { return x <= 1.0; });
    const auto at = [&v](double q) {
        return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
    };
    std::printf("| %-15s | %6.1f %% | %6.2f | %6.2f | %8.2f |%s\n", name,
                100.0 * double(good) / double(v.size()), at(0.5), at(0.9), v.back(),
                r.invalid ? " INVALID REPORTS" : "");
}

}  // namespace

int main(int argc, char** argv) {
    const int cases = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::size_t bound =
        argc > 2 ? std::strtoull(argv[2], nullptr, 10) : ShiftAligner::kDefaultBound;
    Row byData[std::size(kDataKinds)], byEdit[std::size(kEditKinds)], all;
    for (const DataKind data : kDataKinds) {
        for (const EditKind edit : kEditKinds) {
            for (int c = 0; c < cases; ++c) {
                const auto seed = static_cast<std::uint32_t>(c * 131 + static_cast<int>(edit) * 17 +
                                                             static_cast<int>(data) * 7919 + 1);
                EditedPairMaker maker(data, seed);
                const EditedPair p = maker.pair(edit);
                const AlignResult r = alignInChunks(p.a, p.b, bound, 65536, 65536);
                const bool valid = !r.stalled && checkAlignment(p.a, p.b, r.events).empty();
                const double ratio = p.changed == 0
                                         ? (r.events.empty() ? 1.0 : 1e9)
                                         : double(markedBytes(r.events)) / double(p.changed);
                for (Row* row :
                     {&byData[static_cast<int>(data)], &byEdit[static_cast<int>(edit)], &all}) {
                    row->ratios.push_back(ratio);
                    if (!valid) ++row->invalid;
                    if (ratio > row->worst) {
                        row->worst = ratio;
                        row->worstScript = p.script + " seed " + std::to_string(seed) + " marked " +
                                           std::to_string(markedBytes(r.events)) + " of " +
                                           std::to_string(p.changed);
                    }
                }
            }
        }
    }
    std::printf("| kind            | ratio <= 1 | median | 90th %% |  worst   |\n");
    std::printf("|-----------------|-----------:|-------:|-------:|---------:|\n");
    for (const DataKind data : kDataKinds)
        print(dataKindName(data), byData[static_cast<int>(data)]);
    for (const EditKind edit : kEditKinds)
        print(editKindName(edit), byEdit[static_cast<int>(edit)]);
    print("all", all);
    std::printf("\nworst cases:\n");
    for (const DataKind data : kDataKinds)
        std::printf("  %s\n", byData[static_cast<int>(data)].worstScript.c_str());
    return all.invalid ? 1 : 0;
}
