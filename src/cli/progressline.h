#pragma once
// The one-line progress display on a terminal: a bar with the percentage
// for inputs of known size, the count of bytes compared for streams.
//
// The line always fits the terminal's width (it is redrawn narrower after
// a resize: CliSignals::takeResized()) and is rewritten in place with a
// carriage return; clear() removes it before any other text is written.
// A disabled line (standard error not a terminal, or -s) writes nothing.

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
