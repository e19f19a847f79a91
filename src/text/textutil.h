#pragma once
// Small in-place routines on the program's byte strings (Windows-1251 text,
// one byte per character).
//
// Every routine changes the caller's variable and returns nothing; none of
// them fails or throws for any argument value. The blank is only 0x20: tab,
// CR, LF, the no-break space 0xA0 and all other bytes are never removed
// (hand-edited settings text has a wider blank: see Blank).

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvirlon {

class TextUtil {
public:
    // Longest text that RepeatChar builds and widest width PadWithChar pads to.
    static constexpr std::int32_t kMaxLength = 255;

    // Removes every blank at the end of text.
    static void CutRightSpaces(std::string& text);
    // Removes every blank at the start of text.
    static void CutLeftSpaces(std::string& text);
    // CutRightSpaces, then CutLeftSpaces: blanks between other characters stay.
    static void CutSpaces(std::string& text);

    // text becomes ch repeated min(count, 255) times; empty when count <= 0.
    // Whatever text held before is discarded.
    static void RepeatChar(std::string& text, char ch, std::int32_t count);

    // When width <= 255 and text is shorter than width, fills text up to width
    // with fill: in front of it when atEnd is false (right-aligned text),
    // behind it when atEnd is true. Otherwise text is left unchanged (never cut).
    static void PadWithChar(std::string& text, char fill, std::int32_t width, bool atEnd);

    // Windows-1251 to DOS-866 for the 64 basic Russian letters (0xC0..0xFF);
    // every other value stays as it is.
    static void WinToDosChar(unsigned char& ch);
    static void WinToDosChar(char& ch);
    // WinToDosChar on every byte of text, each converted exactly once.
    static void WinToDosStr(std::string& text);

    // The same conversion as a value, and on a byte range in place (for
    // callers that build lines in their own buffers).
    static constexpr unsigned char WinToDos(unsigned char ch) {
        if (ch >= 0xF0) return static_cast<unsigned char>(ch - 0x10);
        if (ch >= 0xC0) return static_cast<unsigned char>(ch - 0x40);
        return ch;
    }
    static void WinToDosBytes(char* bytes, std::size_t count);
};

}  // namespace kvirlon
