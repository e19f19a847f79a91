#pragma once
// Pairs of inputs made from a known edit script, for measuring how close the
// shift-aware comparison comes to the smallest description of a change.
//
// makeEditedPair(data, edit, seed) builds file 1 of one kind of data and
// file 2 by applying edits of one kind to it, and says how many bytes the
// edits changed: a substitution run of n bytes changes n (every byte gets
// another value), an insertion or a deletion of n bytes n, a replacement of
// m bytes by n others max(m, n) (min(m, n) substitutions and the rest as a
// range describe it). Every edit is at most kMaxEdit bytes, so within the
// default bound. markedBytes() counts what a list of events marks: one for
// each substitution, the length of each range.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "shiftevent.h"

namespace kvirlon::test {

enum class DataKind { Random, Text, ZeroPadded, Periodic, Runs, Code, SmallAlphabet };
enum class EditKind { Substitution, Insertion, Deletion, Replacement, Adjacent, AtEnds };

inline const char* dataKindName(DataKind k) {
    constexpr const char* names[] = {"random",        "text", "zero-padded",   "periodic",
                                     "repeated-runs", "code", "small-alphabet"};
    return names[static_cast<int>(k)];
}
inline const char* editKindName(EditKind k) {
    constexpr const char* names[] = {"substitution", "insertion", "deletion",
                                     "replacement",  "adjacent",  "at-ends"};
    return names[static_cast<int>(k)];
}
constexpr DataKind kDataKinds[] = {DataKind::Random,       DataKind::Text, DataKind::ZeroPadded,
                                   DataKind::Periodic,     DataKind::Runs, DataKind::Code,
                                   DataKind::SmallAlphabet};
constexpr EditKind kEditKinds[] = {EditKind::Substitution, EditKind::Insertion, EditKind::Deletion,
                                   EditKind::Replacement,  EditKind::Adjacent,  EditKind::AtEnds};

struct EditedPair {
    std::vector<std::uint8_t> a, b;
    std::uint64_t changed = 0;
    std::string script;  // the edits, for failure messages
};

constexpr std::size_t kMaxEdit = 4000;

class EditedPairMaker {
public:
    EditedPairMaker(DataKind data, std::uint32_t seed) : data_(data), gen_(seed) {
        period_ = kPeriods[seed % std::size(kPeriods)];
        pattern_ = randomBytes(period_);
    }

    // Bytes of this maker's kind of data.
    std::vector<std::uint8_t> make(std::size_t n) {
        std::vector<std::uint8_t> v;
        v.reserve(n + 8192);
        switch (data_) {
            case DataKind::Random:
                return randomBytes(n);
            case DataKind::SmallAlphabet:
                while (v.size() < n) v.push_back(static_cast<std::uint8_t>("ACGT"[gen_() % 4]));
                break;
            case DataKind::Text:
                // Lines of words from a small vocabulary, as in a log or a
                // source file.
                while (v.size() < n) {
                    const std::size_t words = 2 + gen_() % 10;
                    for (std::size_t w = 0; w < words; ++w) {
                        const char* word = kWords[gen_() % std::size(kWords)];
                        v.insert(v.end(), word, word + std::char_traits<char>::length(word));
                        v.push_back(w + 1 < words ? ' ' : '\n');
                    }
                }
                break;
            case DataKind::ZeroPadded:
                // Sections of data, each padded with zeros to a multiple of
                // 512 or 4096 bytes, as in a firmware or disk image.
                while (v.size() < n) {
                    const std::vector<std::uint8_t> data = randomBytes(16 + gen_() % 3000);
                    v.insert(v.end(), data.begin(), data.end());
                    const std::size_t align = gen_() % 2 ? 512 : 4096;
                    v.resize((v.size() + align - 1) / align * align, 0);
                }
                break;
            case DataKind::Periodic:
                while (v.size() < n) v.push_back(pattern_[v.size() % period_]);
                break;
            case DataKind::Runs:
                // Runs of one byte (0x00, 0xFF or another) of 1 to 2000 bytes.
                while (v.size() < n) {
                    const unsigned pick = gen_() % 4;
                    const auto value = static_cast<std::uint8_t>(pick == 0   ? 0x00
                                                                 : pick == 1 ? 0xFF
                                                                             : gen_());
                    v.resize(v.size() + 1 + gen_() % 2000, value);
                }
                break;
            case DataKind::Code:
                // Instructions from a few templates with small operands,
                // tables of increasing 4-byte addresses, and padding.
                while (v.size() < n) {
                    const unsigned pick = gen_() % 20;
                    if (pick == 0) {
                        std::uint32_t address = 0x08000000u + (gen_() % 0x10000) * 4;
                        for (unsigned k = 0, count = 8 + gen_() % 120; k < count; ++k) {
                            for (int s = 0; s < 32; s += 8) v.push_back((address >> s) & 0xFF);
                            address += 4 * (1 + gen_() % 16);
                        }
                    } else if (pick == 1) {
                        v.resize(v.size() + 1 + gen_() % 64, gen_() % 2 ? 0x90 : 0xCC);
                    } else {
                        const std::vector<std::uint8_t>& t =
                            kTemplates[gen_() % std::size(kTemplates)];
                        for (const std::uint8_t byte : t) {
                            v.push_back(byte == 0xEE ? static_cast<std::uint8_t>(gen_() % 16)
                                                     : byte);
                        }
                    }
                }
                break;
        }
        v.resize(n);
        return v;
    }

    // One pair: file 1 of 48 KiB to 128 KiB and the edits of one kind.
    EditedPair pair(EditKind edit) {
        EditedPair p;
        p.a = make(48 * 1024 + gen_() % (80 * 1024));
        p.b = p.a;
        source_ = &p.a;
        // Edits as (place in file 1, bytes removed, bytes put in, or a
        // substitution run), applied from the last one back.
        struct Edit {
            std::size_t at, removed;
            std::vector<std::uint8_t> put;
            bool substitution;
        };
        std::vector<Edit> edits;
        const std::size_t n = p.a.size();
        const auto somewhere = [&](std::size_t room) { return gen_() % (n - room); };
        switch (edit) {
            case EditKind::Substitution:
                for (unsigned k = 0, count = 1 + gen_() % 3; k < count; ++k) {
                    const std::size_t len = size(512);
                    edits.push_back({somewhere(len), len, {}, true});
                }
                break;
            case EditKind::Insertion:
                for (unsigned k = 0, count = 1 + gen_() % 3; k < count; ++k) {
                    edits.push_back({somewhere(0), 0, inserted(size(kMaxEdit)), false});
                }
                break;
            case EditKind::Deletion:
                for (unsigned k = 0, count = 1 + gen_() % 3; k < count; ++k) {
                    const std::size_t len = size(kMaxEdit);
                    edits.push_back({somewhere(len), len, {}, false});
                }
                break;
            case EditKind::Replacement: {
                const std::size_t removed = size(kMaxEdit);
                std::size_t put = size(kMaxEdit);
                if (put == removed) ++put;
                edits.push_back({somewhere(removed), removed, inserted(put), false});
                break;
            }
            case EditKind::Adjacent: {
                // Two edits back to back: a substitution run then a range, a
                // deletion then an insertion, or an insertion then a
                // substitution run.
                const std::size_t len = size(512), len2 = size(kMaxEdit);
                const std::size_t at = somewhere(len + len2);
                switch (gen_() % 3) {
                    case 0:
                        edits.push_back({at, len, {}, true});
                        if (gen_() % 2) {
                            edits.push_back({at + len, 0, inserted(len2), false});
                        } else {
                            edits.push_back({at + len, len2, {}, false});
                        }
                        break;
                    case 1:
                        edits.push_back({at, len2, {}, false});
                        edits.push_back({at + len2, 0, inserted(len), false});
                        break;
                    default:
                        edits.push_back({at, 0, inserted(len2), false});
                        edits.push_back({at, len, {}, true});
                        break;
                }
                break;
            }
            case EditKind::AtEnds: {
                const std::size_t len = size(kMaxEdit);
                const bool front = gen_() % 2;
                switch (gen_() % 3) {
                    case 0:
                        edits.push_back({front ? 0 : n, 0, inserted(len), false});
                        break;
                    case 1:
                        edits.push_back({front ? 0 : n - len, len, {}, false});
                        break;
                    default:
                        edits.push_back({front ? 0 : n - std::min<std::size_t>(len, 512),
                                         std::min<std::size_t>(len, 512),
                                         {},
                                         true});
                        break;
                }
                break;
            }
        }
        // Apart from adjacent ones, edits overlapping another are dropped;
        // then they are applied from the last back, so that each place
        // stays one of file 1.
        std::stable_sort(edits.begin(), edits.end(),
                         [](const Edit& x, const Edit& y) { return x.at < y.at; });
        std::vector<Edit> kept;
        for (Edit& e : edits) {
            if (!kept.empty() && e.at < kept.back().at + kept.back().removed) continue;
            if (!kept.empty() && edit != EditKind::Adjacent &&
                e.at < kept.back().at + kept.back().removed + 64)
                continue;
            kept.push_back(std::move(e));
        }
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
            const auto at = static_cast<std::ptrdiff_t>(it->at);
            if (it->substitution) {
                for (std::size_t k = 0; k < it->removed; ++k) {
                    p.b[it->at + k] ^= static_cast<std::uint8_t>(1 + gen_() % 255);
                }
                p.changed += it->removed;
                p.script = "sub " + std::to_string(it->at) + "+" + std::to_string(it->removed) +
                           "; " + p.script;
                continue;
            }
            p.b.erase(p.b.begin() + at,
                      p.b.begin() + at + static_cast<std::ptrdiff_t>(it->removed));
            p.b.insert(p.b.begin() + at, it->put.begin(), it->put.end());
            p.changed += std::max(it->removed, it->put.size());
            p.script = "at " + std::to_string(it->at) + " -" + std::to_string(it->removed) + " +" +
                       std::to_string(it->put.size()) + "; " + p.script;
        }
        p.script = std::string(dataKindName(data_)) + "/" + editKindName(edit) +
                   (data_ == DataKind::Periodic ? " period " + std::to_string(period_) : "") +
                   ": " + p.script;
        return p;
    }

private:
    static constexpr std::size_t kPeriods[] = {1, 2, 3, 4, 7, 16, 100, 256, 1000, 4096};
    static constexpr const char* kWords[] = {"the",   "of",   "and",    "value",  "return", "int",
                                             "if",    "else", "error",  "config", "device", "0x00",
                                             "while", "for",  "status", "buffer", "read",   "write",
                                             "init",  "=",    "{",      "}",      ";",      "//"};
    inline static const std::vector<std::uint8_t> kTemplates[] = {{0x55},
                                                                  {0x48, 0x89, 0xE5},
                                                                  {0x8B, 0x45, 0xEE},
                                                                  {0x89, 0x45, 0xEE},
                                                                  {0xE8, 0xEE, 0xEE, 0x00, 0x00},
                                                                  {0xC3},
                                                                  {0x83, 0xC0, 0xEE},
                                                                  {0x74, 0xEE},
                                                                  {0x48, 0x83, 0xEC, 0xEE},
                                                                  {0x5D},
                                                                  {0x31, 0xC0}};

    std::vector<std::uint8_t> randomBytes(std::size_t n) {
        std::vector<std::uint8_t> v(n);
        for (auto& x : v) x = static_cast<std::uint8_t>(gen_());
        return v;
    }
    // A size of 1 to most bytes, small ones as likely as large ones.
    std::size_t size(std::size_t most) {
        std::uniform_real_distribution<double> d(0.0, std::log(static_cast<double>(most)));
        return std::clamp<std::size_t>(static_cast<std::size_t>(std::exp(d(gen_))), 1, most);
    }
    // Bytes to insert: new bytes of the same kind, or (one time in four) a
    // copy of bytes found elsewhere in file 1.
    std::vector<std::uint8_t> inserted(std::size_t len) {
        if (gen_() % 4 != 0 || source_->size() <= len) return make(len);
        const std::size_t from = gen_() % (source_->size() - len);
        return {source_->begin() + static_cast<std::ptrdiff_t>(from),
                source_->begin() + static_cast<std::ptrdiff_t>(from + len)};
    }

    DataKind data_;
    std::mt19937 gen_;
    std::size_t period_;
    std::vector<std::uint8_t> pattern_;
    const std::vector<std::uint8_t>* source_ = nullptr;
};

inline std::uint64_t markedBytes(const std::vector<ShiftEvent>& events) {
    std::uint64_t marked = 0;
    for (const ShiftEvent& e : events) marked += e.length;
    return marked;
}

}  // namespace kvirlon::test
