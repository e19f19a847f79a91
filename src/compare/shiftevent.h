#pragma once
// One difference found by ShiftAligner, as a value.

#include <cstdint>

namespace kvirlon {

struct ShiftEvent {
    enum class Kind : std::uint8_t {
        // Byte byte1 at offset1 of file 1 stands where file 2 has byte2 at
        // offset2; the two differ. length is 1.
        Substitution,
        // Bytes [offset2, offset2 + length) of file 2 have no counterpart in
        // file 1; they stand between file 1's bytes offset1 - 1 and offset1.
        Insertion,
        // Bytes [offset1, offset1 + length) of file 1 have no counterpart in
        // file 2; they stand between file 2's bytes offset2 - 1 and offset2.
        Deletion,
    };

    Kind kind = Kind::Substitution;
    std::uint8_t byte1 = 0;  // Substitution only
    std::uint8_t byte2 = 0;  // Substitution only
    std::uint64_t offset1 = 0;
    std::uint64_t offset2 = 0;
    std::uint64_t length = 1;

    friend bool operator==(const ShiftEvent&, const ShiftEvent&) = default;
};

}  // namespace kvirlon
