/*
 * Builds the scrolling greeting and turns it one character to the left on each tick. start()
 * copies text_ into shownText_ and resets the counter, so tick() returns empty lines until start()
 * has run. After that, each tick() rebuilds line_ from shownText_ and the incremented position_.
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
    shownText_ = text_;
    line_ = shownText_;
    position_ = 0;
}

const std::u16string& GreetingTicker::tick() {
    const auto n = static_cast<std::int64_t>(shownText_.size());
    line_ = shownText_;
    const std::int64_t k = ++position_;
    // For n = 4 and text "abcd", k = 1..5 gives "bcd", "cda", "dab", "abc", then the whole "abcd".
    // At k = n + 1, min(k, n) and min(k - 1, n) both equal n, so everything is erased and
    // everything is appended back.
    line_.erase(0, static_cast<std::size_t>(std::min(k, n)));
    line_.append(shownText_, 0, static_cast<std::size_t>(std::min(k - 1, n)));
    // Once the full text has shown, the counter drops to 0, so the next tick starts over at k = 1.
    if (position_ > n) position_ = 0;
    return line_;
}

}  // namespace kvirlon
