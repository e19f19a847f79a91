// Gauge painting: bar extent, border and the inverted "N%" text.
#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QImage>

#include "gauge.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 17;

// Loose thresholds, so antialiased edges still count as black or white.
bool isBlack(QRgb c) {
    return qRed(c) < 64 && qGreen(c) < 64 && qBlue(c) < 64;
}
bool isWhite(QRgb c) {
    return qRed(c) > 191 && qGreen(c) > 191 && qBlue(c) > 191;
}

class GaugePainting : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        gauge.resize(kWidth, kHeight);
        gauge.setProgress(GetParam());
        // The grab is converted to RGB32 so pixels compare without alpha.
        image = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Columns the centred text may cover (with a pixel to spare).
        const int textWidth =
            QFontMetrics(gauge.font())
                .horizontalAdvance(QString::number(GetParam()) + QLatin1Char('%'));
        // For example, text 30 pixels wide gives columns 83 up to 117.
        textLeft = (kWidth - textWidth) / 2 - 2;
        textRight = (kWidth + textWidth) / 2 + 2;
        // The bar covers the 198 columns inside the border in proportion: 50% gives 1+99 = 100, 0%
        // gives 1 (no bar), and 100% gives 199, the right border.
        barEnd = 1 + (kWidth - 2) * GetParam() / 100;  // first column of the white ground
    }

    Gauge gauge;
    QImage image;
    int textLeft = 0;
    int textRight = 0;
    int barEnd = 0;
};

TEST_P(GaugePainting, BorderIsOneBlackLineAllRound) {
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    for (int x = 0; x < kWidth; ++x) {
        EXPECT_TRUE(isBlack(image.pixel(x, 0))) << "top, x=" << x;
        EXPECT_TRUE(isBlack(image.pixel(x, kHeight - 1))) << "bottom, x=" << x;
    }
    for (int y = 0; y < kHeight; ++y) {
        EXPECT_TRUE(isBlack(image.pixel(0, y))) << "left, y=" << y;
        EXPECT_TRUE(isBlack(image.pixel(kWidth - 1, y))) << "right, y=" << y;
    }
    // Just inside the border the ground shows where the bar has not reached.
    if (GetParam() < 100) {
        // At 100% the bar reaches column 198, so no ground is left to check.
        EXPECT_TRUE(isWhite(image.pixel(kWidth - 2, kHeight / 2)));
    }
}

TEST_P(GaugePainting, BarIsBlackFromTheLeftUpToItsShare) {
    for (int y = 1; y < kHeight - 1; ++y) {
        for (int x = 1; x < kWidth - 1; ++x) {
            // Pixels in the text's window are skipped here.
            if (x >= textLeft && x < textRight)
                continue;  // the text's own pixels are checked below
            const QRgb c = image.pixel(x, y);
            if (x < barEnd)
                ASSERT_TRUE(isBlack(c)) << "bar at x=" << x << " y=" << y;
            else
                ASSERT_TRUE(isWhite(c)) << "ground at x=" << x << " y=" << y;
        }
    }
}

TEST_P(GaugePainting, TextIsInvertedOverBarAndGround) {
    int whiteOverBar = 0;
    int blackOverGround = 0;
    for (int y = 1; y < kHeight - 1; ++y) {
        for (int x = std::max(1, textLeft); x < std::min(kWidth - 1, textRight); ++x) {
            const QRgb c = image.pixel(x, y);
            // Counts text pixels drawn in the colour opposite to what lies under them.
            if (x < barEnd && !isBlack(c)) ++whiteOverBar;
            if (x >= barEnd && !isWhite(c)) ++blackOverGround;
        }
    }
    const int p = GetParam();
    // At 0 no bar lies under the text, and at 100 no ground does, so those counts must be zero.
    if (p == 0) {
        EXPECT_EQ(whiteOverBar, 0);
    } else {
        EXPECT_GT(whiteOverBar, 5) << "text over the bar must be drawn light";
    }
    if (p == 100) {
        EXPECT_EQ(blackOverGround, 0);
    } else {
        EXPECT_GT(blackOverGround, 5) << "text over the ground must be drawn dark";
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, GaugePainting, ::testing::Values(0, 50, 100),
                         [](const auto& info) { return "At" + std::to_string(info.param); });

// Out-of-range values clamp to the nearest end.
TEST(Gauge, ProgressIsClampedTo0To100) {
    Gauge gauge;
    EXPECT_EQ(gauge.progress(), 0);
    gauge.setProgress(37);
    EXPECT_EQ(gauge.progress(), 37);
    gauge.setProgress(-5);
    EXPECT_EQ(gauge.progress(), 0);
    gauge.setProgress(250);
    EXPECT_EQ(gauge.progress(), 100);
}

}  // namespace
