// What screen readers see of a glyph button: its role, name and states by
// whether it is checkable and checked (a checked one is also pressed), and
// its click or toggle action.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>

#include "rowname.h"
#include "speedbutton.h"
#include "speedbuttonaccessible.h"

namespace {

using kvirlon::test::PrintTo;

struct ButtonCase {
    const char* name;
    bool checkable;
    bool checked;
    QAccessible::Role role;
    bool pressed;
};

class ButtonStates : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonStates, RoleStatesAndAction) {
    const ButtonCase& c = GetParam();
    SpeedButton button;
    button.setAccessibleName(QStringLiteral("Пауза"));
    button.setCheckable(c.checkable);
    button.setChecked(c.checked);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), c.role);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Пауза"));
    EXPECT_EQ(bool(a->state().checkable), c.checkable);
    EXPECT_EQ(bool(a->state().checked), c.checked);
    EXPECT_EQ(bool(a->state().pressed), c.pressed);

    QAccessibleActionInterface* actions = a->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QString click = c.checkable ? QAccessibleActionInterface::toggleAction()
                                      : QAccessibleActionInterface::pressAction();
    ASSERT_TRUE(actions->actionNames().contains(click));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    actions->doAction(click);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(bool(a->state().checked), c.checkable && !c.checked);
    EXPECT_EQ(bool(a->state().pressed), c.checkable && !c.checked);

    button.setEnabled(false);  // a disabled button offers no click
    EXPECT_FALSE(actions->actionNames().contains(click));
    actions->doAction(click);
    EXPECT_EQ(clicked.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonStates,
    ::testing::Values(ButtonCase{"PlainButton", false, false, QAccessible::Button, false},
                      ButtonCase{"CheckableNotChecked", true, false, QAccessible::CheckBox, false},
                      ButtonCase{"CheckedIsPressed", true, true, QAccessible::CheckBox, true}),
    kvirlon::test::RowName());

// Without an accessible name a button is named by its text, its mnemonic
// marks left out; the shortcut is the click's key.
TEST(SpeedButtonAccessible, NamedByItsTextWithoutAnAccessibleName) {
    SpeedButton button;
    button.setText(QStringLiteral("&Очистить"));
    button.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Очистить"));
    EXPECT_EQ(a->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
              QStringList{QKeySequence(Qt::CTRL | Qt::Key_L).toString(QKeySequence::NativeText)});
}

}  // namespace
