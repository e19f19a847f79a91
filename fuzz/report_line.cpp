// The report's lines against a slow, obvious rendering of the layout rules:
// any offset, any two bytes, any set of columns; the header and rule lines
// for the same columns; the line in code page 866; the line's length.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "fuzzsupport.h"
#include "reportlayout.h"
#include "textutil.h"

namespace {

using kvirlon::ReportLayout;
using kvirlon::Representations;
using kvirlon::fuzz::require;

// Pads on the left with spaces up to width and never cuts, so a seven-digit offset widens its line
// instead of being shortened.
std::string padLeft(std::string text, std::size_t width) {
    while (text.size() < width) text.insert(text.begin(), ' ');
    return text;
}

// The byte's cells in the order character, hex, decimal, binary, each followed by a space; the
// first three are right-aligned in five columns. For 0x41 with all four this gives "    A    41
// 65 01000001 ". A byte below 0x20 shows as "<?>", and any other byte is placed as it is.
std::string cells(std::uint8_t b, const Representations& r) {
    std::string out;
    if (r.ascii) out += padLeft(b < 0x20 ? "<?>" : std::string(1, static_cast<char>(b)), 5) + " ";
    if (r.hex) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", b);
        out += padLeft(hex, 5) + " ";
    }
    if (r.dec) out += padLeft(std::to_string(b), 5) + " ";
    if (r.bin) {
        std::string bits;
        for (int k = 7; k >= 0; --k) bits += (b >> k) & 1 ? '1' : '0';
        out += bits + " ";
    }
    return out;
}

// The offset in six columns, then the first byte's cells, "   |", and the second byte's cells.
std::string expectedLine(std::uint64_t offset, std::uint8_t b1, std::uint8_t b2,
                         const Representations& r) {
    return padLeft(std::to_string(offset), 6) + "|" + cells(b1, r) + "   |" + cells(b2, r);
}

std::string expectedHeader(const Representations& r) {
    std::string h = "N\xE1\xE0\xE9\xF2\xE0|";
    // Run once for each half of the header; the binary title for each half is passed in, since the
    // two are padded on different sides.
    const auto titles = [&](const char* bin) {
        if (r.ascii) h += "ASCII|";
        if (r.hex) h += " HEX |";
        if (r.dec) h += " DEC |";
        if (r.bin) h += bin;
    };
    titles("   BIN  |");
    h += " : |";
    titles("  BIN   |");
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kvirlon::fuzz::Input in(data, size);
    const std::uint64_t offset = in.number();
    const std::uint8_t b1 = in.byte(), b2 = in.byte(), columns = in.byte();
    // The low four bits set Representations' four fields in the order they are declared; higher
    // bits are ignored.
    const Representations r{(columns & 1) != 0, (columns & 2) != 0, (columns & 4) != 0,
                            (columns & 8) != 0};

    const std::string expected = expectedLine(offset, b1, b2, r);
    require(ReportLayout::diffLine(offset, b1, b2, r) == expected, "diffLine", expected);
    // The length is asked for without the bytes, which holds only because no byte value changes
    // the width of a cell.
    require(ReportLayout::diffLineLength(offset, r) == expected.size(), "diffLineLength");

    // Exactly the documented room, on the heap, so that a write past it shows.
    const auto buffer = std::make_unique<char[]>(ReportLayout::kMaxDiffLine);
    // The count that is returned must match what was written into the buffer.
    std::size_t n = ReportLayout::writeDiffLine(buffer.get(), offset, b1, b2, r);
    require(std::string(buffer.get(), n) == expected, "writeDiffLine", expected);
    std::string converted = expected;
    // What the code page 866 writer must produce: the same line run through WinToDosStr.
    kvirlon::TextUtil::WinToDosStr(converted);
    n = ReportLayout::writeDiffLine866(buffer.get(), offset, b1, b2, r);
    require(std::string(buffer.get(), n) == converted, "writeDiffLine866", expected);

    const std::string header = ReportLayout::headerLine(r);
    require(header == expectedHeader(r), "headerLine", header);
    // The rule line is dashes, exactly as long as the header.
    require(ReportLayout::ruleLine(header) == std::string(header.size(), '-'), "ruleLine");
    return 0;
}
