// What screen readers get of the difference viewer: the rows on screen as
// text with differences marked, the caret on the cursor byte of the side in
// use, the text replaced (with an update event) when the view scrolls, the
// caret and the selection set from outside, and a name for every control.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <string>

#include "differenceview.h"
#include "hexrow.h"
#include "rowname.h"
#include "tempdir.h"
#include "viewerwindow.h"

namespace {

using kvirlon::HexRow;
using kvirlon::test::PrintTo;
using kvirlon::test::TempDir;

// File 1: 'A'..'Z' over and over, 4096 bytes; file 2 the same, 3000 bytes,
// with '#' at 5 and 6.
struct Viewer {
    Viewer() {
        std::string one(4096, '\0');
        for (std::size_t i = 0; i < one.size(); ++i) one[i] = static_cast<char>('A' + i % 26);
        std::string two = one.substr(0, 3000);
        two[5] = two[6] = '#';
        window.resize(1100, 500);
        window.open(dir.write("one", one), dir.write("two", two), 0, false);
        window.show();
        view = window.view();
        view->setFocus();
        iface = QAccessible::queryAccessibleInterface(view);
        text = iface ? iface->textInterface() : nullptr;
    }
    // Line `n` of the accessible text.
    QString line(int n) const { return text->text(0, -1).split(QLatin1Char('\n')).value(n); }
    TempDir dir;
    ViewerWindow window;
    DifferenceView* view = nullptr;
    QAccessibleInterface* iface = nullptr;
    QAccessibleTextInterface* text = nullptr;
};

// Characters of a row with its line break, with 8 offset digits.
const int kStride = HexRow::width(8) + 1;

TEST(ViewerAccessibleText, TheRowsOnScreenWithDifferencesMarked) {
    Viewer v;
    ASSERT_NE(v.text, nullptr);
    EXPECT_EQ(v.iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(v.iface->state().readOnly);
    EXPECT_TRUE(v.iface->state().multiLine);
    const int rows = v.view->pageRows();
    EXPECT_EQ(v.text->characterCount(), rows * kStride - 1);
    EXPECT_EQ(v.text->text(0, -1).count(QLatin1Char('\n')), rows - 1);
    EXPECT_EQ(v.line(0),
              QStringLiteral("00000000  41 42 43 44 45 46*47*48 49 4A 4B 4C 4D 4E 4F 50  "
                             "ABCDEFGHIJKLMNOP | 41 42 43 44 45 23*23*48 49 4A 4B 4C 4D 4E 4F 50  "
                             "ABCDE##HIJKLMNOP"));
    EXPECT_EQ(v.line(rows - 1), v.view->rowText(static_cast<std::uint64_t>(rows - 1)));
    // Past file 2's end its bytes are "--", every one marked as differing.
    v.view->goTo(3000);
    const auto row = static_cast<int>(3000 / 16 - v.view->topRow());
    EXPECT_TRUE(v.line(row).startsWith(QStringLiteral("00000BB0  ")));
    EXPECT_TRUE(v.line(row).contains(QStringLiteral("| 43 44 45 46 47 48 49 4A --*--*--*")))
        << v.line(row).toStdString();
}

TEST(ViewerAccessibleText, TheCaretIsTheCursorByteOfTheSideInUse) {
    Viewer v;
    v.view->goTo(5);
    const int caret = v.text->cursorPosition();
    EXPECT_EQ(caret, HexRow::hexColumn(8, 0, 5));
    EXPECT_EQ(v.text->text(caret, caret + 3), QStringLiteral("46*"));
    // A click in file 2's bytes moves the caret to that half.
    QTest::mouseClick(v.view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      v.view->hexPoint(1, 1, 3));
    const int second = v.text->cursorPosition();
    EXPECT_EQ(second, kStride + HexRow::hexColumn(8, 1, 3));
    EXPECT_EQ(v.text->text(second, second + 2), QStringLiteral("54"));  // byte 19, 'T'
    // Its characters' rectangles stand where the bytes are drawn.
    const QRect r = v.text->characterRect(second);
    EXPECT_TRUE(r.contains(v.view->viewport()->mapToGlobal(v.view->hexPoint(1, 1, 3)) -
                           QPoint(r.width() / 2 - 1, 0)))
        << r.x() << "," << r.y();
    EXPECT_EQ(v.text->offsetAtPoint(r.center()), second);
}

TEST(ViewerAccessibleText, CaretAndSelectionSetFromOutsideMoveTheView) {
    Viewer v;
    v.text->setCursorPosition(2 * kStride + HexRow::hexColumn(8, 1, 7) + 1);
    EXPECT_EQ(v.view->cursor(), 2u * 16 + 7);
    EXPECT_EQ(v.view->copySide(), 1);
    EXPECT_EQ(v.text->selectionCount(), 0);
    v.text->setSelection(0, HexRow::hexColumn(8, 0, 2), kStride + HexRow::hexColumn(8, 0, 4) + 2);
    EXPECT_EQ(v.view->selection().first(), 2u);
    EXPECT_EQ(v.view->selection().last(), 20u);
    ASSERT_EQ(v.text->selectionCount(), 1);
    int start = 0, end = 0;
    v.text->selection(0, &start, &end);
    EXPECT_EQ(start, HexRow::hexColumn(8, 0, 2));
    EXPECT_EQ(end, kStride + HexRow::hexColumn(8, 0, 4) + 2);
    v.text->removeSelection(0);
    EXPECT_EQ(v.text->selectionCount(), 0);
    // The offset column puts the cursor on the row's first byte.
    v.text->setCursorPosition(3 * kStride + 1);
    EXPECT_EQ(v.view->cursor(), 48u);
}

// The text follows the view: a screen further on.
// (The update events that tell of it need a platform with accessibility
// on: the AT-SPI scenario of the end-to-end tests reads them.)
TEST(ViewerAccessibleText, ScrollingReplacesTheText) {
    Viewer v;
    const QString old = v.text->text(0, -1);
    QTest::keyClick(v.view, Qt::Key_PageDown);
    const QString now = v.text->text(0, -1);
    EXPECT_NE(now, old);
    EXPECT_EQ(v.line(0), v.view->rowText(v.view->topRow()));
    EXPECT_GT(v.view->topRow(), 0u);
    EXPECT_EQ(v.text->characterCount(), now.size());
}

struct NameCase {
    std::string name;
    std::function<QWidget*(ViewerWindow&)> control;
    QString accessibleName;
};

class ViewerNames : public testing::TestWithParam<NameCase> {};

TEST_P(ViewerNames, EveryControlIsNamed) {
    ViewerWindow window;
    QWidget* w = GetParam().control(window);
    ASSERT_NE(w, nullptr);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), GetParam().accessibleName);
}

INSTANTIATE_TEST_SUITE_P(
    Window, ViewerNames,
    testing::Values(
        NameCase{"Bytes", [](ViewerWindow& w) -> QWidget* { return w.view(); },
                 QStringLiteral("Байты файлов N 1 и N 2")},
        NameCase{"Offset", [](ViewerWindow& w) -> QWidget* { return w.offsetField(); },
                 QStringLiteral("Перейти к смещению")},
        NameCase{"Rows", [](ViewerWindow& w) -> QWidget* { return w.view()->verticalScrollBar(); },
                 QStringLiteral("Прокрутка строк")},
        NameCase{"Sideways",
                 [](ViewerWindow& w) -> QWidget* { return w.view()->horizontalScrollBar(); },
                 QStringLiteral("Прокрутка вбок")}),
    kvirlon::test::RowName());

// No label, field, bar or view of the window goes without a name, and the
// labels' texts reach screen readers as descriptions.
TEST(ViewerNames, NoControlIsLeftUnnamed) {
    Viewer v;
    int labels = 0;
    for (QWidget* w : v.window.findChildren<QWidget*>()) {
        if (w->objectName().startsWith(QLatin1String("qt_"))) continue;  // Qt's own frames
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->metaObject()->className();
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->buddy()) {
            ++labels;
            EXPECT_EQ(a->text(QAccessible::Description), label->text())
                << a->text(QAccessible::Name).toStdString();
        }
    }
    EXPECT_EQ(labels, 4);  // the files, the keys, the status line, the count
}

}  // namespace
