#pragma once
// The one-line progress display on a terminal: a bar with the percentage
// for inputs of known size, the count of bytes compared for streams.
//
// The line always fits the terminal's width (it is redrawn narrower after
// a resize: ProcessSignals::takeResized()) and is rewritten in place; clear()
// removes it before any other text is written. A disabled line (standard
// error not a terminal, or -s) writes nothing.
//
// Between draws the cursor rests at the start of the line, not after its
// text. A terminal that narrows while the line is shown either re-wraps it
// onto several rows (tmux, VTE, kitty) or cuts it; in both cases the start
// of the line stays where the cursor is, so each draw (and clear()) erases
// from there to the end of the screen and no wrapped remainder is left.

#include <cstdint>
#include <string>

namespace kvirlon {

class ProgressLine {
public:
    // fd: the terminal to draw on (standard error).
    ProgressLine(int fd, bool enabled) : fd_(fd), enabled_(enabled) {}
    ~ProgressLine() = default;

    void percent(int percent);
    void bytes(std::uint64_t count);
    // Removes the line, if shown.
    void clear();

    // The text of the line for a terminal width (without the carriage
    // return; at most width - 1 characters, so the cursor never wraps).
    static std::string percentText(int percent, int width);
    static std::string bytesText(std::uint64_t count, int width);
    // What a draw writes for the text: to the line's start, the text,
    // erase to the end of the screen, back to the line's start.
    static std::string frame(const std::string& text);
    // What clear() writes.
    static constexpr const char* kClear = "\r\033[J";

private:
    void draw(const std::string& text);
    int width();

    int fd_;
    bool enabled_;
    bool shown_ = false;
    int width_ = 80;
    std::string last_;
};

}  // namespace kvirlon
