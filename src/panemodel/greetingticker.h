#pragma once
// The greeting that scrolls through the status line: one character to the
// left per tick, wrapping around, with a pause of two ticks at the start of
// the text once per cycle.
//
// Plain state, no timer and no widget: the main window's timer handler calls
// tick() and shows the line it returns. Texts are Unicode (one UTF-16 unit per
// character; the greeting holds only characters of code page 1251, all in the
// Basic Multilingual Plane).

#include <cstdint>
#include <string>

namespace kvirlon {

class GreetingTicker {
public:
    // The program's greeting: the 132-character invitation, the contact
    // address and ".  ".
    static std::u16string greeting();

    // A ticker for the program's greeting.
    GreetingTicker();
    // A ticker for any text (tests use short ones).
    explicit GreetingTicker(std::u16string text);

    // shownText_ := the text, line_ := shownText_, position_ := 0.
    // Before the first start all three are empty / 0, so tick() gives empty
    // lines.
    void start();

    // One tick with k = position_ + 1 and n = the text's length: line_
    // becomes positions k+1..n of the text followed by its first k-1
    // characters (so n-1 characters, except n at k = n+1, where the whole
    // text shows); after k = n+1 position_ returns to 0. Returns line_.
    const std::u16string& tick();

private:
    std::u16string text_;
    std::u16string shownText_;
    std::u16string line_;
    std::int32_t position_ = 0;
};

}  // namespace kvirlon
