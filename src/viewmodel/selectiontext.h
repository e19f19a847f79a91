#pragma once
// The texts the difference viewer copies of a selection (byteselection.h):
// the bytes of one file as hex, and whole rows in HexRow's text layout.
// Both read the files in blocks through a reader, so their cost is that of
// the bytes asked for; the caller keeps the amount within the limits below
// (a larger selection is refused there, with a message).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kvirlon {

class SelectionText {
public:
    // Most bytes copied as hex (three characters a byte).
    static constexpr std::uint64_t kMaxHexBytes = std::uint64_t(16) << 20;
    // Most rows copied as text (about 150 characters a row; 1 MiB of each file).
    static constexpr std::uint64_t kMaxRows = 65536;

    // Reads up to n bytes of file `side` (0: file 1, 1: file 2) at `offset`
    // into buf and returns how many it read: fewer only where the file
    // ends. Whatever it throws passes through the calls below.
    using Reader =
        std::function<std::size_t(int side, std::uint64_t offset, char* buf, std::size_t n)>;

    // The bytes of file `side` from `first` to `last` (both included) as
    // upper-case hex pairs with one blank between ("3E 56 0A"); only those
    // the file has, so the text stops where the file ends (empty when it
    // ends before `first`).
    static std::string hex(std::uint64_t first, std::uint64_t last, int side, const Reader& read);

    // Rows firstRow to lastRow (both included) as HexRow::text with an
    // offset column of `digits` digits, joined by "\n" (no break after the
    // last). A row past the end of both files is left out.
    static std::string rows(std::uint64_t firstRow, std::uint64_t lastRow, int digits, bool dos866,
                            const Reader& read);
};

}  // namespace kvirlon
