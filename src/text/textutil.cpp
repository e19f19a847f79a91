/*
 * Trims, fills and converts byte strings in place. Every routine works directly on the caller's
 * string or buffer, with the blank limited to 0x20 and lengths capped at kMaxLength.
 */
#include "textutil.h"

namespace kvirlon {

void TextUtil::CutRightSpaces(std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') --end;
    text.resize(end);
}

void TextUtil::CutLeftSpaces(std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size() && text[begin] == ' ') ++begin;
    text.erase(0, begin);
}

void TextUtil::CutSpaces(std::string& text) {
    // An all-space text is already empty after the right pass, so the left pass then finds nothing
    // to erase.
    CutRightSpaces(text);
    CutLeftSpaces(text);
}

void TextUtil::RepeatChar(std::string& text, char ch, std::int32_t count) {
    text.clear();
    if (count <= 0) return;
    // For example, count 300 gives 255 copies of ch.
    text.assign(static_cast<std::size_t>(count < kMaxLength ? count : kMaxLength), ch);
}

void TextUtil::PadWithChar(std::string& text, char fill, std::int32_t width, bool atEnd) {
    // A width of zero or less, or one above 255, leaves text unchanged.
    if (width > kMaxLength || width <= 0) return;
    const auto w = static_cast<std::size_t>(width);
    // A text already at or beyond the width is never cut.
    if (text.size() >= w) return;
    if (atEnd)
        text.append(w - text.size(), fill);
    else
        text.insert(0, w - text.size(), fill);
}

void TextUtil::WinToDosChar(unsigned char& ch) {
    ch = WinToDos(ch);
}

void TextUtil::WinToDosChar(char& ch) {
    ch = static_cast<char>(WinToDos(static_cast<unsigned char>(ch)));
}

void TextUtil::WinToDosStr(std::string& text) {
    WinToDosBytes(text.data(), text.size());
}

void TextUtil::WinToDosBytes(char* bytes, std::size_t count) {
    // Goes through the char overload, so each byte is converted exactly once.
    for (std::size_t k = 0; k < count; ++k) WinToDosChar(bytes[k]);
}

}  // namespace kvirlon
