// The option check boxes toggle on a click anywhere in their designed
// rectangle: on the box, on the caption, and in the room right of it.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QTest>

#include "formcontrols.h"
#include "tform1.h"

namespace {

// One check box, by object name, with its designed width. The width is asserted first, so the
// clicks at `w - 1` fall on the designed rectangle's right edge.
struct ClickCase {
    const char* name;
    int width;  // as designed
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckBoxRectangle : public ::testing::TestWithParam<ClickCase> {};

}  // namespace

// The six points are on the box (x 6), on the caption (x 30), further right (x 80), and at three
// corners. Each click must flip the state relative to the one before, so the state alternates and
// no reset is needed between points.
TEST_P(CheckBoxRectangle, ClickAnywhereInsideToggles) {
    TForm1 form;
    form.show();
    auto* box = form.findChild<QCheckBox*>(QString::fromLatin1(GetParam().name));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->width(), GetParam().width);
    const int w = box->width();
    const int h = box->height();
    for (const QPoint at : {QPoint(6, h / 2), QPoint(30, h / 2), QPoint(80, h / 2),
                            QPoint(w - 1, 0), QPoint(w - 1, h - 1), QPoint(0, h - 1)}) {
        const bool before = box->isChecked();
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
        EXPECT_NE(box->isChecked(), before) << "click at " << at.x() << "," << at.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Options, CheckBoxRectangle,
                         ::testing::Values(ClickCase{"CheckBox1", 89}, ClickCase{"CheckBox2", 89},
                                           ClickCase{"CheckBox3", 89}, ClickCase{"CheckBox4", 97},
                                           ClickCase{"CheckBox5", 217},
                                           ClickCase{"CheckBox6", 217}),
                         [](const auto& info) { return std::string(info.param.name); });

// The press is inside and the release 5 pixels past the right edge. `CheckBox1` is expected
// checked afterwards, so it starts checked and a toggle here would leave it unchecked.
TEST(CheckBoxRectangle, PressInsideReleaseOutsideDoesNotToggle) {
    TForm1 form;
    form.show();
    QCheckBox* box = controls(form).CheckBox1;
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(80, 8));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(box->width() + 5, 8));
    EXPECT_TRUE(box->isChecked());
}
