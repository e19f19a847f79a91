/*
 * Draws the progress line on the message descriptor. percentText and bytesText build text that
 * fits one row, frame wraps it in carriage returns and an erase to the end of the screen, and draw
 * skips the write when the text has not changed. The width is queried again only after a resize
 * signal, falling back to 80 columns. clear() writes only while a line is shown, so it can be
 * called before any message.
 */
#include "progressline.h"

#include <algorithm>

#include "clitext.h"
#include "filedescriptor.h"
#include "processsignals.h"
#include "terminal.h"

namespace kvirlon {

namespace {

constexpr int kBarMax = 40;

// Cuts text to at most width - 1 characters (UTF-8 aware: a character is
// never split).
std::string fit(std::string text, int width) {
    const auto room = static_cast<std::size_t>(std::max(width - 1, 0));
    std::size_t chars = 0, k = 0;
    for (; k < text.size(); ++k) {
        // Continuation bytes (10xxxxxx) are not counted, so the cut only ever lands on a
        // character's first byte.
        if ((static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) continue;
        // The limit is tested at a lead byte, so the previous character keeps all its continuation
        // bytes.
        if (chars == room) break;
        ++chars;
    }
    text.resize(k);
    return text;
}

}  // namespace

std::string ProgressLine::percentText(int percent, int width) {
    percent = std::clamp(percent, 0, 100);
    const std::string number = std::to_string(percent) + "%";
    // "[" bar "] " number: the bar takes what is left, up to kBarMax.
    const int bar = std::min(kBarMax, width - 1 - 3 - 4);
    // With fewer than 4 bar cells only the number is shown, and nothing at all if even that does
    // not fit.
    if (bar < 4) return static_cast<int>(number.size()) < width ? number : std::string();
    // Rounds down: 99% of a 40-cell bar fills 39 cells, and only 100% fills all of them.
    const int filled = percent * bar / 100;
    std::string text = "[";
    text.append(static_cast<std::size_t>(filled), '#');
    text.append(static_cast<std::size_t>(bar - filled), '.');
    return text + "] " + number;
}

std::string ProgressLine::bytesText(std::uint64_t count, int width) {
    return fit(CliText::format(CliText::tr("%1 byte compared", "%1 bytes compared", count),
                               {std::to_string(count)}),
               width);
}

std::string ProgressLine::frame(const std::string& text) {
    return "\r" + text + "\033[J\r";
}

int ProgressLine::width() {
    if (ProcessSignals::takeResized()) {
        // If the size cannot be read, 80 columns are assumed.
        width_ = Terminal::columns(fd_).value_or(80);
    }
    return width_;
}

void ProgressLine::percent(int percent) {
    if (enabled_) draw(percentText(percent, width()));
}

void ProgressLine::bytes(std::uint64_t count) {
    if (enabled_) draw(bytesText(count, width()));
}

void ProgressLine::draw(const std::string& text) {
    // Frequent progress calls with the same text cause no writes to the terminal.
    if (shown_ && text == last_) return;
    FileDescriptor out(fd_);
    out.writeAll(frame(text));
    out.release();
    last_ = text;
    shown_ = true;
}

void ProgressLine::clear() {
    if (!shown_) return;
    FileDescriptor out(fd_);
    out.writeAll(kClear);
    out.release();
    shown_ = false;
}

}  // namespace kvirlon
