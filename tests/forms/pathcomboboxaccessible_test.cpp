// What screen readers get from the path fields: the combo box itself named
// by the field and described by its hint whatever path it holds, the path as
// its value, its list and line edit as children, its focus, state and
// actions; and that only path fields are served this way.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QTest>

#include "formcontrols.h"
#include "pathcombobox.h"
#include "pathcomboboxaccessible.h"
#include "rowname.h"
#include "tform1.h"

namespace {

using kvirlon::test::PrintTo;

// The field's expected accessible name and description. The tests require both on the combo box
// and on its line edit.
struct FieldRow {
    const char* name;  // the field's designer name
    const char* accessibleName;
    const char* description;
};

// Each test gets a fresh main window. `SetUp` finds the field by object name and asks Qt for its
// accessible interface. An `ASSERT` failing in `SetUp` skips the test body, so the bodies may use
// `box` and `iface` without checking them.
class PathFieldAccessible : public ::testing::TestWithParam<FieldRow> {
public:
    void SetUp() override {
        box = form.findChild<PathComboBox*>(QString::fromLatin1(GetParam().name));
        ASSERT_NE(box, nullptr);
        iface = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(iface, nullptr);
    }
    TForm1 form;
    PathComboBox* box = nullptr;
    QAccessibleInterface* iface = nullptr;
};

// The path holds Cyrillic letters, so the value is checked to come back unchanged for non-Latin
// text.
const QString kPath = QStringLiteral("/tmp/Папка/один.bin");

}  // namespace

TEST_P(PathFieldAccessible, NamedByTheFieldWithThePathAsValue) {
    // The cast succeeds only when Qt serves the custom `PathComboBoxAccessible` for this box, not
    // its own default combo box interface.
    EXPECT_NE(dynamic_cast<PathComboBoxAccessible*>(iface), nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ComboBox);
    const QString name = QString::fromUtf8(GetParam().accessibleName);
    const QString description = QString::fromUtf8(GetParam().description);

    // A path is set first, so the name and description below are shown not to be taken from the
    // text the field holds.
    box->setEditText(kPath);
    EXPECT_EQ(iface->text(QAccessible::Name), name);
    EXPECT_EQ(iface->text(QAccessible::Description), description);
    EXPECT_EQ(iface->text(QAccessible::Value), kPath);

    // Typed text changes the value only; an emptied field keeps its name.
    box->lineEdit()->clear();
    // `keyClicks` types the text as key events into the line edit, so the value must follow typing
    // as well as `setEditText`.
    QTest::keyClicks(box->lineEdit(), QStringLiteral("b.bin"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("b.bin"));
    EXPECT_EQ(iface->text(QAccessible::Name), name);
    box->lineEdit()->clear();
    EXPECT_EQ(iface->text(QAccessible::Value), QString());
    EXPECT_EQ(iface->text(QAccessible::Name), name);

    // An item picked from the list of earlier paths is the value as well.
    box->addItem(QStringLiteral("/x/old.bin"));
    // The expected value shows that index 0 is the item just added, so the field starts with no
    // earlier paths.
    box->setCurrentIndex(0);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("/x/old.bin"));
    EXPECT_EQ(iface->text(QAccessible::Name), name);
}

TEST_P(PathFieldAccessible, HasItsListAndItsLineEditAsChildren) {
    box->setEditText(kPath);
    // The list view is child 0 and the line edit child 1. Asking for the interface itself gives
    // -1, and index 2 gives no child.
    ASSERT_EQ(iface->childCount(), 2);
    QAccessibleInterface* list = iface->child(0);
    QAccessibleInterface* edit = iface->child(1);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(list->object(), box->view());
    EXPECT_EQ(edit->object(), box->lineEdit());
    EXPECT_EQ(iface->indexOfChild(list), 0);
    EXPECT_EQ(iface->indexOfChild(edit), 1);
    EXPECT_EQ(iface->indexOfChild(iface), -1);
    EXPECT_EQ(iface->child(2), nullptr);
    EXPECT_EQ(edit->parent(), iface);

    // The line edit carries the field's name and hint and reads the path.
    EXPECT_EQ(edit->role(), QAccessible::EditableText);
    EXPECT_EQ(edit->text(QAccessible::Name), QString::fromUtf8(GetParam().accessibleName));
    EXPECT_EQ(edit->text(QAccessible::Description), QString::fromUtf8(GetParam().description));
    ASSERT_NE(edit->textInterface(), nullptr);
    // Reading from 0 to `characterCount()` takes the whole text, which must be the full path.
    EXPECT_EQ(edit->textInterface()->text(0, edit->textInterface()->characterCount()), kPath);
    EXPECT_NE(edit->editableTextInterface(), nullptr);

    // A point on the line edit finds it; a point on the arrow finds no child.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint onEdit = box->lineEdit()->mapToGlobal(box->lineEdit()->rect().center());
    QAccessibleInterface* hit = iface->childAt(onEdit.x(), onEdit.y());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->object(), box->lineEdit());
    // Three pixels in from the right edge lies on the arrow. That belongs to the combo box itself,
    // so no child is returned.
    const QPoint onArrow = box->mapToGlobal(QPoint(box->width() - 3, box->height() / 2));
    EXPECT_EQ(iface->childAt(onArrow.x(), onArrow.y()), nullptr);
}

// Focus is first put on `Edit1` so the box starts unfocused. Then the box is focused, and it must
// report `focused` with its line edit as the focus child.
TEST_P(PathFieldAccessible, EditableFocusableAndFocusedInItsLineEdit) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    controls(form).Edit1->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls(form).Edit1->hasFocus(); }));
    QAccessible::State s = iface->state();
    EXPECT_TRUE(s.editable);
    EXPECT_TRUE(s.focusable);
    // Expandable, because it has a list, but not expanded while the list is closed.
    EXPECT_TRUE(s.expandable);
    EXPECT_FALSE(s.expanded);
    EXPECT_FALSE(s.focused);
    EXPECT_EQ(iface->focusChild(), nullptr);

    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
    EXPECT_TRUE(iface->state().focused);
    QAccessibleInterface* focus = iface->focusChild();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->object(), box->lineEdit());
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, PathFieldAccessible,
    ::testing::Values(
        FieldRow{"ComboBox1", "Файл N 1", "Этот файл будет сравниваться побайтово с файлом N 2"},
        FieldRow{"ComboBox2", "Файл N 2", "Этот файл будет сравниваться побайтово с файлом N 1"}),
    kvirlon::test::RowName());

// The action names come in a fixed order: show menu, press, set focus. Show menu opens the list,
// press closes the open list, and set focus moves focus to the box. Once the field is disabled,
// the set-focus action is gone and show menu opens nothing.
TEST(PathComboBoxAccessible, ActionsOpenAndCloseTheListAndTakeTheFocus) {
    TForm1 form;
    PathComboBox* box = controls(form).ComboBox1;
    box->addItems({QStringLiteral("/a.bin"), QStringLiteral("/b.bin")});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    controls(form).Edit1->setFocus();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(iface, nullptr);
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QString showMenu = QAccessibleActionInterface::showMenuAction();
    const QString press = QAccessibleActionInterface::pressAction();
    const QString setFocus = QAccessibleActionInterface::setFocusAction();
    EXPECT_EQ(actions->actionNames(), (QStringList{showMenu, press, setFocus}));
    // `NativeText` spells the binding as the platform shows it, which is how the interface is
    // expected to report it.
    const QStringList altDown{
        QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText)};
    EXPECT_EQ(actions->keyBindingsForAction(showMenu), altDown);
    EXPECT_EQ(actions->keyBindingsForAction(press), altDown);
    EXPECT_FALSE(actions->localizedActionDescription(showMenu).isEmpty());

    actions->doAction(showMenu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); }));
    EXPECT_TRUE(iface->state().expanded);
    // Pressing while the list is open closes it, so `expanded` must drop back to false.
    actions->doAction(press);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box->view()->isVisible(); }));
    EXPECT_FALSE(iface->state().expanded);

    actions->doAction(setFocus);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));

    // A disabled field neither opens its list nor offers to take the focus.
    box->setEnabled(false);
    EXPECT_EQ(actions->actionNames(), (QStringList{showMenu, press}));
    actions->doAction(showMenu);
    // Gives the event loop time to open the list if it were going to, before checking that it
    // stayed hidden.
    QTest::qWait(50);
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_FALSE(iface->state().expanded);
}

// A bare `PathComboBox` is not editable and has no name set. Its name stays empty rather than
// taking the current item. The value is the current item, and the list is its only child.
TEST(PathComboBoxAccessible, NotEditableItIsNamedByItsNameAloneWithTheItemAsValue) {
    PathComboBox box;
    box.addItems({QStringLiteral("/a.bin"), QStringLiteral("/b.bin")});
    box.setCurrentIndex(1);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QString());  // none set: never the item
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("/b.bin"));
    EXPECT_FALSE(iface->state().editable);
    ASSERT_EQ(iface->childCount(), 1);
    EXPECT_EQ(iface->child(0)->object(), box.view());
    EXPECT_EQ(iface->child(1), nullptr);

    // Made editable later, it gains its line edit.
    box.setEditable(true);
    EXPECT_TRUE(iface->state().editable);
    ASSERT_EQ(iface->childCount(), 2);
    EXPECT_EQ(iface->child(1)->object(), box.lineEdit());
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("/b.bin"));
}

// Only `PathComboBox` gets the custom interface. An editable plain `QComboBox` keeps Qt's own
// interface, with role `ComboBox`.
TEST(PathComboBoxAccessible, OtherComboBoxesKeepQtsOwnInterface) {
    QComboBox plain;
    plain.setEditable(true);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&plain);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ComboBox);
    EXPECT_EQ(dynamic_cast<PathComboBoxAccessible*>(iface), nullptr);
}
