#pragma once
// Test helpers for ShiftAligner: feeding two byte strings in chunks, and an
// independent check that a list of events describes a valid alignment of
// the two strings.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "shiftaligner.h"

namespace kvirlon {

// Events in failure messages: kind, offsets, length or bytes.
inline void PrintTo(const ShiftEvent& e, std::ostream* os) {
    switch (e.kind) {
        case ShiftEvent::Kind::Substitution:
            *os << "sub(" << e.offset1 << "/" << e.offset2 << " " << int(e.byte1) << "->"
                << int(e.byte2) << ")";
            break;
        case ShiftEvent::Kind::Insertion:
            *os << "ins(" << e.offset1 << "/" << e.offset2 << " +" << e.length << ")";
            break;
        case ShiftEvent::Kind::Deletion:
            *os << "del(" << e.offset1 << "/" << e.offset2 << " -" << e.length << ")";
            break;
    }
}

namespace test {

using Bytes = std::vector<std::uint8_t>;

struct AlignResult {
    std::vector<ShiftEvent> events;
    ShiftAligner::Work work;
    bool stalled = false;  // the aligner neither took bytes nor finished
};

// Feeds a and b in chunks of chunk1 / chunk2 bytes (as much as the aligner
// takes when smaller), calling run() after each round, until done(). With
// inPlace the bytes are written into space1()/space2() instead of fed. With
// lateEnd an input's end is told one round after its last bytes, as a
// stream's reader learns it (a read that brings nothing).
inline AlignResult alignInChunks(const Bytes& a, const Bytes& b, std::size_t bound,
                                 std::size_t chunk1, std::size_t chunk2, bool inPlace = false,
                                 bool lateEnd = false) {
    ShiftAligner aligner(bound);
    AlignResult result;
    std::size_t o1 = 0, o2 = 0;
    bool ended1 = false, ended2 = false;
    std::vector<ShiftEvent> batch;
    while (!aligner.done()) {
        std::size_t n1, n2;
        if (inPlace) {
            const std::span<std::uint8_t> s1 = aligner.space1();
            n1 = std::min({s1.size(), chunk1, a.size() - o1});
            std::copy_n(a.data() + o1, n1, s1.data());
            aligner.filled1(n1);
            const std::span<std::uint8_t> s2 = aligner.space2();
            n2 = std::min({s2.size(), chunk2, b.size() - o2});
            std::copy_n(b.data() + o2, n2, s2.data());
            aligner.filled2(n2);
        } else {
            n1 = std::min({aligner.room1(), chunk1, a.size() - o1});
            n2 = std::min({aligner.room2(), chunk2, b.size() - o2});
            aligner.feed1(a.data() + o1, n1);
            aligner.feed2(b.data() + o2, n2);
        }
        o1 += n1;
        o2 += n2;
        bool progress = n1 > 0 || n2 > 0;
        if (!ended1 && o1 == a.size() && (!lateEnd || n1 == 0)) {
            aligner.end1();
            ended1 = progress = true;
        }
        if (!ended2 && o2 == b.size() && (!lateEnd || n2 == 0)) {
            aligner.end2();
            ended2 = progress = true;
        }
        aligner.run(batch);
        progress = progress || !batch.empty() || aligner.done();
        result.events.insert(result.events.end(), batch.begin(), batch.end());
        batch.clear();
        if (!progress) {
            result.stalled = true;
            break;
        }
    }
    result.work = aligner.work();
    return result;
}

// Walks a and b along the alignment the events describe. Returns "" when
//  (a) every aligned pair not listed is equal,
//  (b) every listed substitution is an aligned pair, differs and carries
//      the two bytes,
//  (c) the inserted and deleted ranges are exactly the bytes outside the
//      alignment (each non-empty, starting where the walk stands),
//  (d) the walk only moves forward and ends at both ends together;
// otherwise the first violation, with its offsets.
inline std::string checkAlignment(const Bytes& a, const Bytes& b,
                                  const std::vector<ShiftEvent>& events) {
    std::uint64_t i = 0, j = 0;
    std::ostringstream err;
    // Aligned pairs from (i, j) up to (to1, to2) must be equal.
    auto walkEqual = [&](std::uint64_t to1, std::uint64_t to2) -> bool {
        if (to1 < i || to2 < j || to1 - i != to2 - j || to1 > a.size() || to2 > b.size()) {
            err << "not monotone or not in step: at " << i << "/" << j << " next event at " << to1
                << "/" << to2;
            return false;
        }
        for (; i < to1; ++i, ++j) {
            if (a[i] != b[j]) {
                err << "unlisted difference at " << i << "/" << j;
                return false;
            }
        }
        return true;
    };
    for (std::size_t e = 0; e < events.size(); ++e) {
        const ShiftEvent& ev = events[e];
        if (!walkEqual(ev.offset1, ev.offset2))
            return err.str() + " (event " + std::to_string(e) + ")";
        switch (ev.kind) {
            case ShiftEvent::Kind::Substitution:
                if (ev.length != 1 || i >= a.size() || j >= b.size() || a[i] == b[j] ||
                    a[i] != ev.byte1 || b[j] != ev.byte2) {
                    err << "bad substitution at " << i << "/" << j << " (event " << e << ")";
                    return err.str();
                }
                ++i;
                ++j;
                break;
            case ShiftEvent::Kind::Insertion:
                if (ev.length == 0 || ev.length > b.size() - j) {
                    err << "bad insertion at " << i << "/" << j << " (event " << e << ")";
                    return err.str();
                }
                j += ev.length;
                break;
            case ShiftEvent::Kind::Deletion:
                if (ev.length == 0 || ev.length > a.size() - i) {
                    err << "bad deletion at " << i << "/" << j << " (event " << e << ")";
                    return err.str();
                }
                i += ev.length;
                break;
        }
    }
    if (!walkEqual(a.size(), b.size())) return err.str() + " (at the end)";
    return "";
}

inline std::size_t countKind(const std::vector<ShiftEvent>& events, ShiftEvent::Kind kind) {
    return static_cast<std::size_t>(std::count_if(
        events.begin(), events.end(), [kind](const ShiftEvent& e) { return e.kind == kind; }));
}

}  // namespace test
}  // namespace kvirlon
