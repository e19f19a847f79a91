#include "progressline.h"

#include <gtest/gtest.h>

#include "casename.h"

#include <string>

#include "clitext.h"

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
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressLineTest, BytesLineIsCutToTheWidth) {
    EXPECT_EQ(ProgressLine::bytesText(1, 80), "1 byte compared");
    EXPECT_EQ(ProgressLine::bytesText(123456, 80), "123456 bytes compared");
    EXPECT_EQ(ProgressLine::bytesText(123456, 10), "123456 by");
}

TEST(CliTextTest, FormatReplacesNumberedPlaceholders) {
    EXPECT_EQ(CliText::format("%2 then %1, 100%% %3 %", {"a", "b"}), "b then a, 100% %3 %");
}

}  // namespace
}  // namespace kvirlon
