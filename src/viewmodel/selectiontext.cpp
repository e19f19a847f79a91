/*
 * Builds copy texts by reading the files through the caller's Reader in 64 KiB blocks. hex()
 * writes one side's bytes as spaced pairs. rows() reads both sides for each block and lays out
 * each 16-byte row with HexRow. Both stop early where the files end.
 */
#include "selectiontext.h"

#include <algorithm>
#include <vector>

#include "hexrow.h"

namespace kvirlon {

namespace {

constexpr std::size_t kBlock =
    std::size_t{64} * 1024;  // bytes read at a time, a whole number of rows
constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

std::string SelectionText::hex(std::uint64_t first, std::uint64_t last, int side,
                               const Reader& read) {
    std::string out;
    if (last < first) return out;
    std::vector<char> block(kBlock);
    for (std::uint64_t at = first;;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(last - at, kBlock - 1) + 1);
        const std::size_t got = read(side, at, block.data(), want);
        // Reserves while the text is still empty, capped at three characters for each of
        // kMaxHexBytes.
        if (out.empty()) out.reserve(std::min<std::uint64_t>(last - first + 1, kMaxHexBytes) * 3);
        for (std::size_t i = 0; i < got; ++i) {
            if (!out.empty()) out += ' ';
            const auto byte = static_cast<unsigned char>(block[i]);
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0xF];
        }
        // Stops on a short read, meaning the file ended, or once the block reached last. The check
        // uses at + got - 1, so at never has to step past 2^64 - 1.
        if (got < want || at + (got - 1) == last) break;
        at += got;
    }
    return out;
}

std::string SelectionText::rows(std::uint64_t firstRow, std::uint64_t lastRow, int digits,
                                bool dos866, const Reader& read) {
    std::string out;
    std::vector<char> one(kBlock), two(kBlock);
    constexpr std::uint64_t kRowsPerBlock = kBlock / HexRow::kBytes;
    for (std::uint64_t row = firstRow; row <= lastRow;) {
        // Example: rows 0 to 5000 read 4096 rows, then 905.
        const std::uint64_t rows = std::min(lastRow - row, kRowsPerBlock - 1) + 1;
        const std::uint64_t start = HexRow::rowStart(row);
        const auto want = static_cast<std::size_t>(rows * HexRow::kBytes);
        const std::size_t got1 = read(0, start, one.data(), want);
        const std::size_t got2 = read(1, start, two.data(), want);
        for (std::uint64_t i = 0; i < rows; ++i) {
            const auto at = static_cast<std::size_t>(i * HexRow::kBytes);
            const auto inRow = [at](std::size_t got) {
                return std::min<std::size_t>(got > at ? got - at : 0, HexRow::kBytes);
            };
            // A row where neither file has a byte ends the text, since every later row is past
            // both ends as well.
            if (inRow(got1) == 0 && inRow(got2) == 0) return out;
            HexRow::Cells a, b;
            HexRow::layout(reinterpret_cast<const unsigned char*>(one.data() + at), inRow(got1),
                           reinterpret_cast<const unsigned char*>(two.data() + at), inRow(got2), a,
                           b);
            if (!out.empty()) out += '\n';
            out += HexRow::text(start + at, digits, a, b, dos866);
        }
        if (lastRow - row < rows) break;  // the last block: also ends at 2^64 - 1
        row += rows;
    }
    return out;
}

}  // namespace kvirlon
