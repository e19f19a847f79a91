// The greeting ticker: the text itself and its rotation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "greetingticker.h"

using kvirlon::GreetingTicker;

namespace {

// Wraps a UTF-16 literal so it can be concatenated and compared as a std::u16string.
std::u16string u16(const char16_t* s) {
    return std::u16string(s);
}

// Each tick() advances the ticker, so successive calls continue one cycle rather than starting
// again, which the repeated calls in the next tests rely on.
std::vector<std::u16string> ticks(GreetingTicker& t, int count) {
    std::vector<std::u16string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(t.tick());
    return lines;
}

}  // namespace

TEST(GreetingTicker, FiveLetterTextRotatesAsInTheTable) {
    GreetingTicker t(u"ABCDE");
    t.start();
    // With n = 5 the first n ticks each show n - 1 characters circularly from k (k = 5 wraps to
    // "ABCD"), tick n + 1 shows the whole text, and tick n + 2 starts over with "BCDE": a period
    // of 6.
    const std::vector<std::u16string> want = {u"BCDE", u"CDEA",  u"DEAB", u"EABC",
                                              u"ABCD", u"ABCDE", u"BCDE", u"CDEA"};
    EXPECT_EQ(ticks(t, 8), want);
}

TEST(GreetingTicker, EveryCycleIsTheSameAfterTheWholeTextShows) {
    GreetingTicker t(u"ABCDE");
    t.start();
    // Six ticks are one full period for a five-character text.
    const std::vector<std::u16string> cycle = ticks(t, 6);  // k = 1 .. n + 1
    EXPECT_EQ(cycle.back(), u"ABCDE");
    EXPECT_EQ(ticks(t, 6), cycle);
    EXPECT_EQ(ticks(t, 6), cycle);
}

TEST(GreetingTicker, StartBeginsTheCycleAgain) {
    GreetingTicker t(u"ABCDE");
    t.start();
    ticks(t, 3);
    t.start();
    const std::vector<std::u16string> want = {u"BCDE", u"CDEA", u"DEAB"};
    EXPECT_EQ(ticks(t, 3), want);
}

TEST(GreetingTicker, NothingBeforeTheStart) {
    GreetingTicker t(u"ABCDE");
    // Before start() each tick gives an empty string, so three ticks give three empty lines.
    const std::vector<std::u16string> empty(3);
    EXPECT_EQ(ticks(t, 3), empty);
}

TEST(GreetingTicker, GreetingIsInvitationAddressAndTail) {
    const std::u16string g = GreetingTicker::greeting();
    const std::u16string invitation =
        u16(u"     Привет! Может быть эта программа принесет кому-нибудь пользу ...   Ежели "
            u"будут обнаружены ошибки, просьба черкнуть по адресу : ");
    // The invitation is 132 UTF-16 units and the tail is 3, so a greeting longer than 135 leaves
    // at least one unit for the address between them.
    ASSERT_EQ(invitation.size(), 132u);
    ASSERT_GT(g.size(), 135u);
    EXPECT_EQ(g.substr(0, 132), invitation);
    EXPECT_EQ(g.substr(g.size() - 3), u".  ");
    const std::u16string address = g.substr(132, g.size() - 135);
    EXPECT_EQ(address, u"kvirlon@example.com");
    // No surrogate halves means substring positions here count characters, not just code units.
    for (char16_t c : g) EXPECT_TRUE(c < 0xD800 || c > 0xDFFF) << "one UTF-16 unit per character";
}

// Over a whole cycle of the real greeting: every line is a circular run of
// the text starting at position k + 1 (1 for k = n, n + 1), n - 1 long except
// at k = n + 1.
TEST(GreetingTicker, GreetingCycleKeepsEveryCharacterInOrder) {
    GreetingTicker t;
    t.start();
    const std::u16string text = GreetingTicker::greeting();
    const std::size_t n = text.size();
    // Doubling the text turns any circular run of up to n characters into a plain substr of twice.
    const std::u16string twice = text + text;
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (std::size_t k = 1; k <= n + 1; ++k) {
            const std::u16string line = t.tick();
            // For k = n the run wraps back to 0, and k = n + 1 is the whole text from 0.
            const std::size_t from = k >= n ? 0 : k;
            const std::size_t length = k == n + 1 ? n : n - 1;
            ASSERT_EQ(line, twice.substr(from, length)) << "k = " << k;
        }
    }
}
