#include "progressline.h"

#include <gtest/gtest.h>

#include "rowname.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "clitext.h"
#include "processsignals.h"

namespace kvirlon {
namespace {

using test::PrintTo;

struct LineCase {
    const char* name;
    int percent;
    int width;
    std::string text;
};

class ProgressLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ProgressLineTest, FitsTheWidth) {
    const LineCase& c = GetParam();
    const std::string text = ProgressLine::percentText(c.percent, c.width);
    EXPECT_EQ(text, c.text);
    EXPECT_LT(static_cast<int>(text.size()), std::max(c.width, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, ProgressLineTest,
    testing::Values(LineCase{"WideTerminalFullBar", 50, 200,
                             "[" + std::string(20, '#') + std::string(20, '.') + "] 50%"},
                    LineCase{"ZeroPercent", 0, 49, "[" + std::string(40, '.') + "] 0%"},
                    LineCase{"NarrowBar", 25, 20, "[###.........] 25%"},
                    LineCase{"TooNarrowForABar", 7, 11, "7%"},
                    LineCase{"Hundred", 100, 12, "[####] 100%"},
                    LineCase{"NumberDoesNotFit", 42, 3, ""}, LineCase{"NoRoomAtAll", 42, 1, ""},
                    LineCase{"ClampedAbove", 130, 12, "[####] 100%"}),
    test::RowName());

TEST(ProgressLineTest, BytesLineIsCutToTheWidth) {
    EXPECT_EQ(ProgressLine::bytesText(1, 80), "1 byte compared");
    EXPECT_EQ(ProgressLine::bytesText(123456, 80), "123456 bytes compared");
    EXPECT_EQ(ProgressLine::bytesText(123456, 10), "123456 by");
}

// A terminal as far as the progress line uses one: printable ASCII, "\r",
// "\033[K" and "\033[J". Its text is kept as logical lines; a terminal that
// re-wraps (reflow) keeps them and the cursor's place in them when its
// width changes, one that cuts shortens every line to the new width.
class TerminalModel {
public:
    TerminalModel(int width, bool reflow, std::string above)
        : width_(static_cast<std::size_t>(width)), reflow_(reflow), lines_{std::move(above), ""} {}

    void feed(const std::string& bytes) {
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            std::string& line = lines_[row_];
            if (bytes[k] == '\r') {
                off_ -= off_ % width_;
            } else if (bytes.compare(k, 3, "\033[K") == 0) {
                const std::size_t rowEnd = off_ - off_ % width_ + width_;
                for (std::size_t c = off_; c < std::min(rowEnd, line.size()); ++c) line[c] = ' ';
                k += 2;
            } else if (bytes.compare(k, 3, "\033[J") == 0) {
                if (line.size() > off_) line.resize(off_);
                lines_.resize(row_ + 1);
                k += 2;
            } else {
                if (line.size() <= off_) line.resize(off_ + 1, ' ');
                line[off_++] = bytes[k];
            }
        }
    }

    void resize(int width) {
        width_ = static_cast<std::size_t>(width);
        if (reflow_) return;
        for (std::string& line : lines_)
            if (line.size() > width_) line.resize(width_);
        off_ = std::min(off_, width_ - 1);
    }

    // The rows shown, blanks at their ends dropped, empty rows at the end left out.
    std::vector<std::string> screen() const {
        std::vector<std::string> rows;
        for (const std::string& line : lines_)
            for (std::size_t at = 0; at == 0 || at < line.size(); at += width_) {
                std::string r = line.substr(at, width_);
                r.erase(r.find_last_not_of(' ') + 1);
                rows.push_back(r);
            }
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        return rows;
    }

private:
    std::size_t width_;
    bool reflow_;
    std::vector<std::string> lines_;
    std::size_t row_ = 1;  // the cursor is on the second line, below the command
    std::size_t off_ = 0;
};

// A pseudo-terminal of a given width; the line draws on its terminal side.
class PseudoTerminal {
public:
    explicit PseudoTerminal(int width) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        struct termios raw {};
        if (slave_ >= 0 && ::tcgetattr(slave_, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(slave_, TCSANOW, &raw);
        }
        setWidth(width);
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~PseudoTerminal() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    bool ok() const { return slave_ >= 0; }
    int fd() const { return slave_; }

    void setWidth(int width) {
        struct winsize ws {};
        ws.ws_col = static_cast<unsigned short>(width);
        ws.ws_row = 24;
        ::ioctl(master_, TIOCSWINSZ, &ws);
    }
    // Everything written to the terminal since the last call.
    std::string take() {
        std::string got;
        char buf[4096];
        for (ssize_t n; (n = ::read(master_, buf, sizeof buf)) > 0;)
            got.append(buf, static_cast<std::size_t>(n));
        return got;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

struct ResizeCase {
    const char* name;
    int from, to;
    bool reflow;
};

class ProgressResizeTest : public testing::TestWithParam<ResizeCase> {};

// The line is drawn, the terminal changes its width (SIGWINCH), the line is
// drawn again: the screen shows the command above and the new line only,
// then, after clear(), the command only.
TEST_P(ProgressResizeTest, LeavesNothingOfTheOldLine) {
    const ResizeCase& c = GetParam();
    ProcessSignals::install();
    ProcessSignals::takeResized();
    PseudoTerminal tty(c.from);
    ASSERT_TRUE(tty.ok());
    const std::string command = "$ run";  // fits every width below
    TerminalModel term(c.from, c.reflow, command);
    ProgressLine line(tty.fd(), true);

    ASSERT_EQ(std::raise(SIGWINCH), 0);
    line.percent(97);
    term.feed(tty.take());
    EXPECT_EQ(term.screen(),
              (std::vector<std::string>{command, ProgressLine::percentText(97, c.from)}));

    tty.setWidth(c.to);
    term.resize(c.to);
    ASSERT_EQ(std::raise(SIGWINCH), 0);
    line.percent(98);
    const std::string drawn = tty.take();
    term.feed(drawn);
    EXPECT_EQ(drawn, ProgressLine::frame(ProgressLine::percentText(98, c.to)));
    std::vector<std::string> expected{command, ProgressLine::percentText(98, c.to)};
    if (expected.back().empty()) expected.pop_back();
    EXPECT_EQ(term.screen(), expected);

    line.clear();
    term.feed(tty.take());
    EXPECT_EQ(term.screen(), std::vector<std::string>{command});
}

INSTANTIATE_TEST_SUITE_P(Cli, ProgressResizeTest,
                         testing::Values(ResizeCase{"NarrowsRewrapping", 100, 30, true},
                                         ResizeCase{"NarrowsToAFifthRewrapping", 120, 24, true},
                                         ResizeCase{"NarrowsBelowTheBar", 80, 9, true},
                                         ResizeCase{"NarrowsCutting", 100, 30, false},
                                         ResizeCase{"Widens", 30, 100, true}),
                         test::RowName());

TEST(CliTextTest, FormatReplacesNumberedPlaceholders) {
    EXPECT_EQ(CliText::format("%2 then %1, 100%% %3 %", {"a", "b"}), "b then a, 100% %3 %");
}

}  // namespace
}  // namespace kvirlon
