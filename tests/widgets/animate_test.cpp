// Search animation: frames advance while active, wrap, reset to 0 on stop;
// each frame is drawn centred on a transparent background.
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "animate.h"

namespace {

// Paints the widget and its children into a transparent image of the widget's size; the empty
// offset and region draw all of it at the origin.
QImage render(Animate& a) {
    QImage img(a.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    a.render(&img, {}, {}, QWidget::DrawChildren);
    return img;
}

// Smallest rectangle holding every pixel that is not fully transparent.
QRect inkBounds(const QImage& img) {
    // r starts as a null rect, and uniting a null rect with another yields the other, so the first
    // inked pixel becomes r. An image with no ink gives an empty rect.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0) r |= QRect(x, y, 1, 1);
    return r;
}

TEST(Animate, StartsInactiveAtFrame0) {
    Animate a;
    EXPECT_FALSE(a.active());
    EXPECT_EQ(a.currentFrame(), 0);
    EXPECT_GE(Animate::kFrameCount, 24);
}

TEST(Animate, FramesAdvanceAndWrapWhileActive) {
    Animate a;
    // Before start, advanceFrame leaves the animation at frame 0.
    a.advanceFrame();
    EXPECT_EQ(a.currentFrame(), 0) << "an inactive animation stands still";

    a.start();
    EXPECT_TRUE(a.active());
    for (int i = 1; i < Animate::kFrameCount; ++i) {
        a.advanceFrame();
        ASSERT_EQ(a.currentFrame(), i);
    }
    EXPECT_EQ(a.currentFrame(), 23);
    a.advanceFrame();
    EXPECT_EQ(a.currentFrame(), 0) << "the clip loops";
}

TEST(Animate, StopReturnsToFrame0AndRestartPlaysFromThere) {
    Animate a;
    // setActive(true) acts as start, and setActive(false) acts as stop, which returns to frame 0.
    a.setActive(true);
    for (int i = 0; i < 7; ++i) a.advanceFrame();
    a.stop();
    EXPECT_FALSE(a.active());
    EXPECT_EQ(a.currentFrame(), 0);
    a.advanceFrame();
    EXPECT_EQ(a.currentFrame(), 0);

    a.start();
    a.advanceFrame();
    a.advanceFrame();
    a.setActive(false);
    EXPECT_EQ(a.currentFrame(), 0);
}

TEST(Animate, TimerAdvancesFramesOnItsOwn) {
    Animate a;
    a.start();
    // Polls the event loop for up to 5 s while the timer advances two frames on its own.
    QTRY_VERIFY_WITH_TIMEOUT(a.currentFrame() >= 2, 5000);
    a.stop();
    EXPECT_EQ(a.currentFrame(), 0);
    // Three intervals, in which a running timer would have moved the frame.
    QTest::qWait(3 * Animate::kFrameIntervalMs);
    EXPECT_EQ(a.currentFrame(), 0) << "a stopped animation keeps showing frame 0";
}

TEST(Animate, FrameIsCentredOnTransparentGround) {
    Animate a;
    a.resize(100, 90);
    const QImage img = render(a);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(99, 89)), 0);

    const QRect ink = inkBounds(img);
    ASSERT_FALSE(ink.isEmpty());
    // The kFrameWidth×kFrameHeight rectangle centred in the 100×90 widget; the ink must fill more
    // than half of it each way.
    const QRect frame((100 - Animate::kFrameWidth) / 2, (90 - Animate::kFrameHeight) / 2,
                      Animate::kFrameWidth, Animate::kFrameHeight);
    EXPECT_TRUE(frame.contains(ink)) << "drawing stays inside the centred frame";
    EXPECT_GT(ink.width(), Animate::kFrameWidth / 2);
    EXPECT_GT(ink.height(), Animate::kFrameHeight / 2);
}

TEST(Animate, FramesLookDifferentAndTheLoopCloses) {
    Animate a;
    a.resize(Animate::kFrameWidth, Animate::kFrameHeight);
    a.start();
    const QImage first = render(a);
    a.advanceFrame();
    const QImage second = render(a);
    // Together with the advance above, this makes kFrameCount advances: one full loop back to
    // frame 0.
    for (int i = 2; i <= Animate::kFrameCount; ++i) a.advanceFrame();
    ASSERT_EQ(a.currentFrame(), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, render(a));
}

}  // namespace
