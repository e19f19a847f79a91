// Where the two windows appear: centred on the screen the first time they are
// shown, and afterwards where they were last.
#include <gtest/gtest.h>
#include <QScreen>
#include <QTest>

#include "rowname.h"
#include "taboutbox.h"
#include "tform1.h"
#include "windowplacement.h"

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

// With a frame, window and frame together stand in the middle: the window
// itself moves down by half the title bar.
struct CentreRow {
    const char* name;
    friend void PrintTo(const CentreRow& row, std::ostream* os) { *os << row.name; }
    QSize client;
    QMargins frame;  // left, top, right, bottom
    QRect area;
    QRect expected;
};

class CentredClientRect : public ::testing::TestWithParam<CentreRow> {};

TEST_P(CentredClientRect, CentresWindowAndFrameTogether) {
    const CentreRow& row = GetParam();
    EXPECT_EQ(centredClientRect(row.client, row.frame, row.area), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CentredClientRect,
    ::testing::Values(
        CentreRow{"NoFrame", {171, 74}, {}, {0, 0, 1024, 768}, {427, 347, 171, 74}},
        CentreRow{
            "TitleBarAndBorder", {171, 74}, {1, 21, 1, 1}, {0, 0, 1024, 768}, {427, 357, 171, 74}},
        CentreRow{
            "AreaBesideAPanel", {200, 100}, {2, 20, 2, 2}, {0, 30, 800, 570}, {300, 274, 200, 100}},
        CentreRow{"LargerThanTheArea",
                  {900, 700},
                  {0, 20, 0, 0},
                  {0, 0, 800, 600},
                  {-50, -40, 900, 700}}),
    kvirlon::test::RowName());

}  // namespace
