// Where the two windows appear: centred on the screen the first time they are
// shown, and afterwards where they were last.
#include <gtest/gtest.h>
#include <QScreen>
#include <QTest>

#include "taboutbox.h"
#include "tform1.h"

namespace {

template <class Window>
class FirstShowPlacement : public ::testing::Test {};

using Windows = ::testing::Types<TForm1, TAboutBox>;
TYPED_TEST_SUITE(FirstShowPlacement, Windows);

TYPED_TEST(FirstShowPlacement, CentredTheFirstTimeThenWhereItWasLast) {
    TypeParam window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_LE((window.geometry().center() - screen.center()).manhattanLength(), 1);
    window.move(37, 41);
    window.hide();
    window.show();
    EXPECT_EQ(window.pos(), QPoint(37, 41));
}

}  // namespace
