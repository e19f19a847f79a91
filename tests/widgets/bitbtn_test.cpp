// The bitmap button's keys: Enter (main and keypad) and Space click it while
// it has the focus, outside any dialog; other keys and a held Enter do not.
#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "bitbtn.h"

namespace {

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    int clicks;
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class BitBtnKeys : public ::testing::TestWithParam<KeyCase> {};

}  // namespace

TEST_P(BitBtnKeys, FocusedButtonClicksOnItsKeys) {
    const KeyCase& c = GetParam();
    QWidget window;  // a plain window, no dialog: no default button there
    auto* button = new BitBtn(&window);
    button->setText(QStringLiteral("Сравнить"));
    window.show();
    button->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString(), c.autoRepeat);
    QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, QString(), c.autoRepeat);
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
    EXPECT_EQ(clicked.count(), c.clicks);
}

INSTANTIATE_TEST_SUITE_P(
    BitBtn, BitBtnKeys,
    ::testing::Values(KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, false, 1},
                      KeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, false, 1},
                      KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, false, 1},
                      KeyCase{"HeldReturnRepeats", Qt::Key_Return, Qt::NoModifier, true, 0},
                      KeyCase{"CtrlReturn", Qt::Key_Return, Qt::ControlModifier, false, 0},
                      KeyCase{"Letter", Qt::Key_A, Qt::NoModifier, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitBtn, IsNoDefaultButton) {
    // Enter clicks only the focused button: a default button would also take
    // Enter pressed in other controls and draw a heavier frame.
    QWidget window;
    auto* button = new BitBtn(&window);
    EXPECT_FALSE(button->autoDefault());
    EXPECT_FALSE(button->isDefault());
}
