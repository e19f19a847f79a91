/*
 * Builds a scrolling greeting line. start() copies the ticker's text into TickerText and resets
 * the position, so call it before tick(). Each tick() then returns that text rotated left by one
 * more character, dropping the character where the ends meet, until the position passes the length
 * and the whole text shows again.
 */
#include "greetingticker.h"

#include <algorithm>
#include <utility>

namespace kvirlon {

namespace {

// Five blanks in front, three after "...", a blank, a colon and a blank at the end.
constexpr char16_t kInvitation[] =
    u"     Привет! Может быть эта программа принесет кому-нибудь пользу ...   "
    u"Ежели будут обнаружены ошибки, просьба черкнуть по адресу : ";
constexpr char16_t kAddress[] = u"kvirlon@example.com";
constexpr char16_t kTail[] = u".  ";

}  // namespace

std::u16string GreetingTicker::greeting() {
    return std::u16string(kInvitation) + kAddress + kTail;
}

GreetingTicker::GreetingTicker() : text_(greeting()) {}

GreetingTicker::GreetingTicker(std::u16string text) : text_(std::move(text)) {}

void GreetingTicker::start() {
    TickerText = text_;
    TickerLine = TickerText;
    TickerPos = 0;
}

// With the text "abc", the ticks give "bc", "ca", "ab", then "abc" when k reaches 4, after which
// TickerPos wraps back to 0.
const std::u16string& GreetingTicker::tick() {
    const auto n = static_cast<std::int64_t>(TickerText.size());
    TickerLine = TickerText;
    const std::int64_t k = ++TickerPos;
    TickerLine.erase(0, static_cast<std::size_t>(std::min(k, n)));
    TickerLine.append(TickerText, 0, static_cast<std::size_t>(std::min(k - 1, n)));
    if (TickerPos > n) TickerPos = 0;
    return TickerLine;
}

}  // namespace kvirlon
