/*
 * Decodes one UTF-8 sequence. The lead byte fixes the length and the smallest code point that
 * length may hold, and each continuation byte adds six bits. The result is refused when it is
 * overlong, above U+10FFFF, or a surrogate that the caller refused.
 */
#include "utf8.h"

namespace kvirlon {

std::size_t Utf8::decode(std::string_view text, std::size_t pos, char32_t& c,
                         Surrogates surrogates) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[pos + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    std::size_t length;
    char32_t least;
    // C0, C1 and F5..FF never lead a sequence, and the continuation bytes 80..BF reach the else
    // branch and fail.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, least = 0x80, c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, least = 0x800, c = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, least = 0x10000, c = lead & 0x07u;
    } else {
        return 0;
    }
    // Checked before any continuation byte is read, so a sequence cut short at the end of text is
    // refused without reading past it.
    if (text.size() - pos < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(k) & 0x3Fu);
    }
    // For example, E2 82 AC builds 0x2, then 0x82, then 0x20AC and returns 3. E0 80 80 builds 0,
    // which is below 0x800, and is refused as overlong.
    if (c < least || c > 0x10FFFF) return 0;
    if (c >= 0xD800 && c <= 0xDFFF && surrogates == Surrogates::Refused) return 0;
    return length;
}

}  // namespace kvirlon
