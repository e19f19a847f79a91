// The difference viewer on real files, offscreen: a click lands on the byte
// drawn there, the keys move the cursor and find differences where the
// bytes say, the status line, the typed offset, 64-bit scrolling, selecting
// and copying bytes and rows (and refusing a huge selection), the grounds of
// selected and differing bytes, a file changed on disk, a file that cannot
// be opened.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "differenceview.h"
#include "rowname.h"
#include "sparsefile.h"
#include "tempdir.h"
#include "viewerwindow.h"

namespace {

using kvirlon::test::PrintTo;
using kvirlon::test::TempDir;

// 4096 bytes each; file N 2 differs at 5, 6, 2000 and 4000.
std::string pattern(std::size_t n) {
    // Byte i is 'A' + i % 26, so bytes 0, 26 and 52 are all 'A' and byte 5 is 'F'. '#' never
    // occurs in the pattern, so each byte the fixture overwrites differs from file 1.
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + i % 26);
    return s;
}

// Writes the two files into a fresh TempDir and opens a ViewerWindow on them at offset 0. It shows
// the window and waits until it is active before giving the view focus, so later key clicks reach
// the view. The destructor body deletes the window before the members, dir among them, are
// destroyed.
struct Fixture {
    // size2 sets only file 2's length. File 1 is always 4096 bytes, so a smaller size2 leaves file
    // 1 with a tail that file 2 lacks.
    explicit Fixture(std::size_t size2 = 4096) {
        const std::string one = pattern(4096);
        std::string two = pattern(size2);
        // Offsets at or past size2 are skipped. With size2 = 3000, file 2 differs only at 5, 6 and
        // 2000, and 4000 lies in file 1's tail.
        for (const std::size_t k : {5, 6, 2000, 4000})
            if (k < two.size()) two[k] = '#';
        path1 = dir.write("one", one);
        path2 = dir.write("two", two);
        window = new ViewerWindow;
        window->resize(1100, 500);
        window->open(path1, path2, 0, false);
        window->show();
        window->activateWindow();
        // An EXPECT rather than an ASSERT, since a constructor cannot return early; a window that
        // never becomes active still fails the test here.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        view = window->view();
        view->setFocus();
    }
    ~Fixture() { delete window; }
    TempDir dir;
    std::string path1, path2;
    ViewerWindow* window;
    DifferenceView* view;
};

struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
};

// One row of the parameterised key test: the view is sent to start, the keys are clicked in order,
// then the cursor and the ending of the status line are checked.
struct KeyCase {
    std::string name;
    std::size_t size2;  // file N 2's size
    std::uint64_t start;
    std::vector<KeyPress> keys;
    std::uint64_t cursor;
    QString message;  // the status line ends with it
};

class ViewerKeys : public testing::TestWithParam<KeyCase> {};

// F3 and its Alt arrows may leave a search running, so the checks wait up to five seconds for
// searching() to turn false. The last check takes 16 bytes per row, so cursor 2000 must sit on row
// 125, between topRow() and topRow() + pageRows().
TEST_P(ViewerKeys, MoveTheCursorAndFindDifferences) {
    const KeyCase& c = GetParam();
    Fixture f(c.size2);
    f.view->goTo(c.start);
    for (const KeyPress& k : c.keys) QTest::keyClick(f.view, k.key, k.mods);
    QTRY_VERIFY_WITH_TIMEOUT(!f.view->searching(), 5000);
    EXPECT_EQ(f.view->cursor(), c.cursor);
    EXPECT_TRUE(f.window->statusText().endsWith(c.message)) << f.window->statusText().toStdString();
    // The cursor's row is on screen.
    const std::uint64_t row = f.view->cursor() / 16;
    EXPECT_GE(row, f.view->topRow());
    EXPECT_LT(row, f.view->topRow() + static_cast<std::uint64_t>(f.view->pageRows()));
}

// The plain status line ends with file 2's size followed by this word, as in "Файл N 2: 3000
// байт", so a case expecting it also proves no message was appended. kNoMore is what is appended
// when no difference is left in the searched direction.
const QString kSizes = QStringLiteral("байт");
const QString kNoMore = QStringLiteral("Различий больше нет");

// F3 from 0 stops at 5, then 6, then 2000, so neighbouring differing bytes are separate stops; at
// 4000, the last difference, F3 leaves the cursor put. With file 2 at 3000 bytes, F3 from 2000 and
// Shift+F3 from 4095 both stop at 3000, the first byte file 2 lacks. Arrows move by 1 and 16: 100
// goes down to 116, right twice to 118, up to 102, left to 101. Down from 4090 stops at 4095, the
// last byte of the longer file.
INSTANTIATE_TEST_SUITE_P(
    Keys, ViewerKeys,
    testing::Values(
        KeyCase{"F3FromTheStart", 4096, 0, {{Qt::Key_F3}}, 5, kSizes},
        KeyCase{"F3ThreeTimes", 4096, 0, {{Qt::Key_F3}, {Qt::Key_F3}, {Qt::Key_F3}}, 2000, kSizes},
        KeyCase{"AltDownAsF3", 4096, 6, {{Qt::Key_Down, Qt::AltModifier}}, 2000, kSizes},
        KeyCase{"ShiftF3", 4096, 3000, {{Qt::Key_F3, Qt::ShiftModifier}}, 2000, kSizes},
        KeyCase{"AltUpAsShiftF3", 4096, 2000, {{Qt::Key_Up, Qt::AltModifier}}, 6, kSizes},
        KeyCase{"NoneAfterTheLast", 4096, 4000, {{Qt::Key_F3}}, 4000, kNoMore},
        KeyCase{"NoneBeforeTheFirst", 4096, 5, {{Qt::Key_F3, Qt::ShiftModifier}}, 5, kNoMore},
        KeyCase{"TailOfTheLongerFile", 3000, 2000, {{Qt::Key_F3}}, 3000, kSizes},
        KeyCase{"BackIntoTheTail", 3000, 4095, {{Qt::Key_F3, Qt::ShiftModifier}}, 3000, kSizes},
        KeyCase{"ArrowsAndPages",
                4096,
                100,
                {{Qt::Key_Down}, {Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Up}, {Qt::Key_Left}},
                101,
                kSizes},
        KeyCase{"LeftAtTheStartStays", 4096, 0, {{Qt::Key_Left}, {Qt::Key_Up}}, 0, kSizes},
        KeyCase{"EndAndHome", 4096, 50, {{Qt::Key_End}}, 4095, kSizes},
        KeyCase{"HomeFromTheEnd", 4096, 4095, {{Qt::Key_Home}}, 0, kSizes},
        KeyCase{"DownAtTheEndStays", 4096, 4090, {{Qt::Key_Down}}, 4095, kSizes}),
    kvirlon::test::RowName());

// PageDown from 0 puts the cursor at 16 × pageRows(); a second PageDown and then a PageUp bring it
// back there. The ASSERT needs more than one row on screen, so that a page move differs from Down.
TEST(ViewerPages, PageKeysMoveByAScreen) {
    Fixture f;
    const std::uint64_t page = 16 * static_cast<std::uint64_t>(f.view->pageRows());
    ASSERT_GT(page, 16u);
    QTest::keyClick(f.view, Qt::Key_PageDown);
    EXPECT_EQ(f.view->cursor(), page);
    QTest::keyClick(f.view, Qt::Key_PageDown);
    QTest::keyClick(f.view, Qt::Key_PageUp);
    EXPECT_EQ(f.view->cursor(), page);
}

// A click on a byte's hex digits puts the cursor on that byte, in either file.
TEST(ViewerMouse, AClickLandsOnTheByteDrawnThere) {
    // goTo(1000) scrolls away from row 0, so topRow() must be added: a click at visible row 1,
    // byte 15 of file 2 lands on (top + 1) × 16 + 15. Both files share offsets, so side only picks
    // which hex column is clicked.
    Fixture f;
    f.view->goTo(1000);
    const std::uint64_t top = f.view->topRow();
    for (const auto& [row, side, index] : {std::tuple{0, 0, 0u}, std::tuple{1, 1, 15u},
                                           std::tuple{3, 0, 7u}, std::tuple{5, 1, 8u}}) {
        QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          f.view->hexPoint(row, side, index));
        EXPECT_EQ(f.view->cursor(), (top + static_cast<std::uint64_t>(row)) * 16 + index)
            << "row " << row << " side " << side << " byte " << index;
    }
}

// Opened at an offset, its row stands a third down the screen with the rows
// before it above, whether the window was shown before or after opening;
// near the start the first row stays on top.
TEST(ViewerOpen, TheOffsetsRowStandsAThirdDown) {
    // Each pass uses a fresh window, opened either before any show or after one, for a far offset
    // and a near one.
    TempDir dir;
    const std::string one = dir.write("one", pattern(4096));
    const std::string two = dir.write("two", pattern(4096));
    for (const bool shownFirst : {false, true}) {
        for (const std::uint64_t offset : {std::uint64_t{2000}, std::uint64_t{40}}) {
            ViewerWindow window;
            window.resize(1100, 500);
            if (shownFirst) window.show();
            window.open(one, two, offset, false);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            const DifferenceView* view = window.view();
            const auto third = static_cast<std::uint64_t>(view->pageRows() / 3);
            // With third at least 3, offset 40 (row 2) is below 16 × third and must leave row 0 on
            // top. Offset 2000 is row 125, so with pageRows() of 24 the top would be 117.
            ASSERT_GE(third, 3u);
            EXPECT_EQ(view->topRow(), offset < 16 * third ? 0 : offset / 16 - third)
                << "offset " << offset << (shownFirst ? ", shown first" : ", opened first");
        }
    }
}

// The offset field shows its whole placeholder.
// To a screen reader the viewer is a window (a frame), as the main window
// is, not a filler.
TEST(ViewerAccessible, TheTopLevelIsAFrame) {
    ViewerWindow viewer;
    // Asks Qt's accessibility layer for the top-level window's interface. Its role must be Window
    // and its name the string checked below.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&viewer);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Просмотр различий"));
}

TEST(ViewerOpen, TheOffsetFieldHoldsItsPlaceholder) {
    Fixture f;
    QLineEdit* field = f.window->offsetField();
    // The field must be at least the placeholder's pixel advance plus 8 more pixels wide.
    EXPECT_GE(field->width(),
              field->fontMetrics().horizontalAdvance(field->placeholderText()) + 2 * 2 + 2 * 2);
}

// File 2 is 3000 bytes here. The status line gives the offset in eight hex digits and in decimal,
// then each file's size. Ctrl+G moves focus to the offset field, where "0x7D0" is read as hex
// 2000. Return moves the cursor there and gives focus back to the view. "2k" is not understood:
// the cursor stays at 2000 and the status line gains a message quoting the text.
TEST(ViewerStatus, OffsetSizesAndTypedOffsets) {
    Fixture f(3000);
    EXPECT_EQ(
        f.window->statusText(),
        QStringLiteral("Смещение: 0x00000000 (0)   Файл N 1: 4096 байт   Файл N 2: 3000 байт"));
    QTest::keyClick(f.window, Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(f.window->offsetField()->hasFocus());
    QTest::keyClicks(f.window->offsetField(), QStringLiteral("0x7D0"));
    QTest::keyClick(f.window->offsetField(), Qt::Key_Return);
    EXPECT_EQ(f.view->cursor(), 2000u);
    EXPECT_TRUE(f.view->hasFocus());
    EXPECT_TRUE(f.window->statusText().startsWith(QStringLiteral("Смещение: 0x000007D0 (2000)")));
    f.window->offsetField()->setText(QStringLiteral("2k"));
    QTest::keyClick(f.window->offsetField(), Qt::Key_Return);
    EXPECT_EQ(f.view->cursor(), 2000u);
    EXPECT_TRUE(f.window->statusText().endsWith(QStringLiteral("   Смещение не понято: 2k")));
}

// The hex of bytes first..last of `bytes`, as the viewer copies it.
std::string hexOf(const std::string& bytes, std::size_t first, std::size_t last) {
    // Produces uppercase two-digit hex with one space between bytes and none at the ends, so bytes
    // "AB" give "41 42". The bound on bytes.size() drops offsets a shorter file lacks. The cast to
    // unsigned char keeps bytes above 0x7F to two digits.
    std::string out;
    for (std::size_t i = first; i <= last && i < bytes.size(); ++i) {
        // Room for a space, two digits and the terminating NUL.
        char pair[4];
        std::snprintf(pair, sizeof pair, i == first ? "%02X" : " %02X",
                      static_cast<unsigned char>(bytes[i]));
        out += pair;
    }
    return out;
}

// first and last are inclusive. With rows false, the clipboard must hold file 1's hex of
// first..last. With rows true, it must hold rowText() of each row from first/16 to last/16, one
// row per line.
struct CopyCase {
    std::string name;
    std::size_t size2;
    std::uint64_t start;
    std::vector<KeyPress> keys;  // the last one copies
    std::uint64_t first, last;   // the bytes copied (of file 1) or their rows
    bool rows;
};

class ViewerCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(ViewerCopy, KeysSelectAndCopy) {
    const CopyCase& c = GetParam();
    Fixture f(c.size2);
    f.view->goTo(c.start);
    // Seeding the clipboard means the expected text can only come from a copy made in this test.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    for (const KeyPress& k : c.keys) QTest::keyClick(f.view, k.key, k.mods);
    QString expected;
    if (c.rows) {
        // For example, first 14 and last 17 cover rows 0 and 1, so two rowText() lines joined by
        // one newline, and a status count of 2.
        for (std::uint64_t row = c.first / 16; row <= c.last / 16; ++row)
            expected +=
                (expected.isEmpty() ? QString() : QStringLiteral("\n")) + f.view->rowText(row);
        EXPECT_TRUE(f.window->statusText().endsWith(
            QStringLiteral("Скопировано строк: %1").arg(c.last / 16 - c.first / 16 + 1)));
    } else {
        // File 1 is 4096 bytes in every case, so its hex is whole even where the selection runs
        // into file 2's missing tail.
        expected = QString::fromStdString(hexOf(pattern(4096), c.first, c.last));
        EXPECT_TRUE(f.window->statusText().endsWith(
            QStringLiteral("Скопировано байт файла N 1: %1").arg(c.last - c.first + 1)));
    }
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
}

const KeyPress kCopy{Qt::Key_C, Qt::ControlModifier};
const KeyPress kCopyRows{Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier};
const KeyPress kShiftRight{Qt::Key_Right, Qt::ShiftModifier};

// With nothing selected, Ctrl+C copies only the cursor byte. Shift+Right three times from 3 gives
// 3..6; Shift+Left twice from 6 gives 4..6; Shift+Down from 2 gives 2..18. An unshifted move after
// Shift+Right leaves only cursor byte 6. For rows, 4000..4095 spans rows 250 to 255, six lines.
INSTANTIATE_TEST_SUITE_P(
    Selections, ViewerCopy,
    testing::Values(
        CopyCase{"NothingSelectedCopiesTheCursorByte", 4096, 1, {kCopy}, 1, 1, false},
        CopyCase{
            "ShiftRight", 4096, 3, {kShiftRight, kShiftRight, kShiftRight, kCopy}, 3, 6, false},
        CopyCase{"ShiftLeftSelectsBackward",
                 4096,
                 6,
                 {{Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Left, Qt::ShiftModifier}, kCopy},
                 4,
                 6,
                 false},
        CopyCase{
            "ShiftDownARow", 4096, 2, {{Qt::Key_Down, Qt::ShiftModifier}, kCopy}, 2, 18, false},
        CopyCase{"ShiftEndToTheLastByte",
                 4096,
                 4090,
                 {{Qt::Key_End, Qt::ShiftModifier}, kCopy},
                 4090,
                 4095,
                 false},
        CopyCase{"ShiftHomeToTheFirst",
                 4096,
                 20,
                 {{Qt::Key_Home, Qt::ShiftModifier}, kCopy},
                 0,
                 20,
                 false},
        CopyCase{"IntoTheLongerFilesTail",
                 3000,
                 2990,
                 {{Qt::Key_End, Qt::ShiftModifier}, kCopy},
                 2990,
                 4095,
                 false},
        CopyCase{"AMoveWithoutShiftDropsTheSelection",
                 4096,
                 3,
                 {kShiftRight, {Qt::Key_Right}, {Qt::Key_Right}, kCopy},
                 6,
                 6,
                 false},
        CopyCase{"RowsOfTheCursor", 4096, 5, {kCopyRows}, 5, 5, true},
        CopyCase{"RowsOfASelection",
                 4096,
                 14,
                 {kShiftRight, kShiftRight, kShiftRight, kCopyRows},
                 14,
                 17,
                 true},
        CopyCase{"RowsUpToTheEnd",
                 3000,
                 4000,
                 {{Qt::Key_End, Qt::ShiftModifier}, kCopyRows},
                 4000,
                 4095,
                 true}),
    kvirlon::test::RowName());

// The cursor moves to byte 1, but the copied row is still row 0. Each side shows 16 hex bytes and
// their characters, with " | " between file 1 and file 2. A '*' replaces the space after each
// differing byte, here bytes 5 and 6.
TEST(ViewerCopyRows, CtrlShiftCCopiesTheCursorsRowWithDifferencesMarked) {
    Fixture f;
    QTest::keyClick(f.view, Qt::Key_Right);
    QTest::keyClick(f.view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("00000000  41 42 43 44 45 46*47*48 49 4A 4B 4C 4D 4E 4F 50  "
                             "ABCDEFGHIJKLMNOP | 41 42 43 44 45 23*23*48 49 4A 4B 4C 4D 4E 4F 50  "
                             "ABCDE##HIJKLMNOP"));
}

// Shift+PgDn and Shift+PgUp extend by a screen; the status line counts the bytes.
TEST(ViewerCopyRows, ShiftPagesExtendTheSelectionByAScreen) {
    // The anchor stays at 10 while the moving end goes to 10 + 2 × page and back to 10 + page, so
    // page + 1 bytes are selected. They span rows 0 to page / 16, which is page / 16 + 1 rows and
    // hence page / 16 newlines.
    Fixture f;
    const std::uint64_t page = 16 * static_cast<std::uint64_t>(f.view->pageRows());
    f.view->goTo(10);
    QTest::keyClick(f.view, Qt::Key_PageDown, Qt::ShiftModifier);
    QTest::keyClick(f.view, Qt::Key_PageDown, Qt::ShiftModifier);
    QTest::keyClick(f.view, Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(f.view->selection().first(), 10u);
    EXPECT_EQ(f.view->selection().last(), 10 + page);
    EXPECT_TRUE(f.window->statusText().endsWith(QStringLiteral("Выделено: %1 байт").arg(page + 1)))
        << f.window->statusText().toStdString();
    QTest::keyClick(f.view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text().count(QLatin1Char('\n')),
              static_cast<qsizetype>(page / 16));
}

// A drag in file 2's bytes selects them and makes file 2 the copy side;
// the text stops where file 2 ends. The context menu copies either file.
TEST(ViewerMouse, ADragSelectsAndTheMenuCopiesEitherFile) {
    // File 2 is 3000 bytes and the view sits near 2990. The press in file 2's column at visible
    // row 1, byte 2 fixes the anchor at top + 18. The drag ends in file 1's column at row 12, byte
    // 4, which is top + 196, yet the copy side stays file 2, the side pressed.
    Fixture f(3000);
    f.view->goTo(2990);
    const std::uint64_t top = f.view->topRow() * 16;
    QWidget* vp = f.view->viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, f.view->hexPoint(1, 1, 2));
    for (const QPoint& to : {f.view->hexPoint(2, 1, 9), f.view->hexPoint(12, 0, 4)}) {
        // A move event with the left button in buttons(), as during a drag, sent straight to the
        // viewport.
        QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, f.view->hexPoint(12, 0, 4));
    const std::uint64_t first = top + 16 + 2;
    const std::uint64_t last = top + 12 * 16 + 4;
    ASSERT_GT(last, 3000u);  // past file 2's end
    EXPECT_EQ(f.view->selection().first(), first);
    EXPECT_EQ(f.view->selection().last(), last);
    EXPECT_EQ(f.view->copySide(), 1);
    // File 2's bytes as the fixture wrote them; 4000 lies past its end. hexOf stops at byte 2999,
    // so Ctrl+C yields 3000 - first bytes.
    std::string two = pattern(3000);
    for (const std::size_t k : {5, 6, 2000}) two[k] = '#';
    QTest::keyClick(f.view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), hexOf(two, first, last));
    EXPECT_TRUE(f.window->statusText().endsWith(
        QStringLiteral("Скопировано байт файла N 2: %1").arg(3000 - first)));

    // The three actions copy file 1 hex, file 2 hex and rows. Screen rows 1 to 12 give 12 lines,
    // hence 11 newlines.
    const QList<QAction*> actions = f.view->copyActions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Копировать байты файла N 1 (hex)"));
    actions[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), hexOf(pattern(4096), first, last));
    actions[2]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().count(QLatin1Char('\n')), 11);
}

// A session without the mouse: to an offset, select, copy, and Tab between
// the bytes and the offset field.
TEST(ViewerKeyboard, GoSelectCopyAndTabAround) {
    // "1999" is typed without a prefix and read as decimal; two Shift+Right then select
    // 1999..2001. Tab and Shift+Backtab move focus between the view and the field.
    Fixture f;
    QTest::keyClick(f.view, Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(f.window->offsetField()->hasFocus());
    QTest::keyClicks(f.window->offsetField(), QStringLiteral("1999"));
    QTest::keyClick(f.window->offsetField(), Qt::Key_Return);
    ASSERT_TRUE(f.view->hasFocus());
    QTest::keyClick(f.view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(f.view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(f.view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), hexOf(pattern(4096), 1999, 2001));
    QTest::keyClick(f.view, Qt::Key_Tab);
    EXPECT_TRUE(f.window->offsetField()->hasFocus());
    QTest::keyClick(f.window->offsetField(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(f.view->hasFocus());
}

// Shift+F10 opens the copy menu from the keyboard, by the cursor byte;
// Down and Enter there copy the bytes of file 2.
TEST(ViewerMenu, ShiftF10OpensTheCopyMenuAtTheCursor) {
    Fixture f;
    f.view->goTo(5);
    QStringList shown;
    QPoint where;
    // shown and where are checked right after the key click, so this zero-delay timer must fire
    // while Shift+F10 is still being handled, within the menu's own event loop. Return then
    // triggers the file 2 action, which copies its byte 5, '#', as "23". A failing ASSERT here
    // returns only from the lambda.
    QTimer::singleShot(0, f.view, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) shown << a->text();
        where = menu->pos();
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::keyClick(f.view, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Копировать байты файла N 1 (hex)"),
                                  QStringLiteral("Копировать байты файла N 2 (hex)"),
                                  QStringLiteral("Копировать строки\tCtrl+Shift+C")}));
    // The menu's top-left must be the global point of the cursor byte in file 1's column on row 0.
    EXPECT_EQ(where, f.view->viewport()->mapToGlobal(f.view->hexPoint(0, 0, 5)));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("23"));
}

// Selected bytes stand on the highlight ground in both files; a differing
// byte outside the selection keeps its own ground.
TEST(ViewerPaint, SelectionAndDifferencesHaveTheirOwnGrounds) {
    Fixture f;
    // Shift+Right twenty times from 2 selects 2..22. Then goTo(2000, false) and Shift+Left leave
    // the selection at 1999..2000, as the checks expect.
    f.view->goTo(2);
    for (int i = 0; i < 20; ++i) QTest::keyClick(f.view, Qt::Key_Right, Qt::ShiftModifier);
    f.view->goTo(2000, false);
    QTest::keyClick(f.view, Qt::Key_Left, Qt::ShiftModifier);  // 1999..2000
    const QImage image = f.view->viewport()->grab().toImage();
    const std::uint64_t top = f.view->topRow();
    // Samples a pixel a little less than half a font height above the point hexPoint() returns for
    // the byte.
    const auto groundAt = [&](std::uint64_t offset, int side) {
        const QPoint p = f.view->hexPoint(static_cast<int>(offset / 16 - top), side, offset % 16);
        return image.pixelColor(p.x(), p.y() - f.view->fontMetrics().height() / 2 + 1);
    };
    const QColor highlight = f.view->palette().color(QPalette::Highlight);
    for (const int side : {0, 1}) {
        EXPECT_EQ(groundAt(1999, side), highlight) << side;
        EXPECT_EQ(groundAt(1998, side), f.view->palette().color(QPalette::Base)) << side;
    }
    // Byte 4000 differs and is not selected, so file 2's column shows a fixed colour rather than a
    // palette role.
    f.view->goTo(4000);
    const QImage later = f.view->viewport()->grab().toImage();
    const QPoint p = f.view->hexPoint(static_cast<int>(4000 / 16 - f.view->topRow()), 1, 4000 % 16);
    EXPECT_EQ(later.pixelColor(p.x(), p.y() - f.view->fontMetrics().height() / 2 + 1),
              QColor(255, 200, 190));
}

// A selection over 16 MiB is not copied: the status line says so at once,
// the clipboard keeps what it had.
TEST(ViewerLargeFiles, AHugeSelectionIsRefusedWithAMessage) {
    // Two all-zero sparse files of 5 GiB, 5368709120 bytes each. Shift+End selects every byte,
    // 335544320 rows, which is over both limits in the messages. So neither copy runs and the
    // clipboard keeps "before".
    TempDir dir;
    const std::uint64_t size = std::uint64_t(5) << 30;
    kvirlon::test::sparseFile(dir.file("one"), size, {});
    kvirlon::test::sparseFile(dir.file("two"), size, {});
    ViewerWindow window;
    window.resize(1100, 500);
    ASSERT_TRUE(window.open(dir.file("one"), dir.file("two"), 0, false));
    window.show();
    DifferenceView* view = window.view();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(window.statusText().endsWith(
        QStringLiteral("Не скопировано: выделено 5368709120 байт, а копируется не больше "
                       "16777216 (16 МиБ)")))
        << window.statusText().toStdString();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(window.statusText().endsWith(
        QStringLiteral("Не скопировано: выделено 335544320 строк, а копируется не больше 65536")));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    // Just within the limit: 16 MiB of zeros are copied.
    view->goTo(0);
    // The true argument extends the selection from the cursor at 0, selecting exactly 16777216
    // bytes. Each byte copies as "00" plus a space except the last, so the text is 3 × 16777216 -
    // 1 characters.
    view->goTo((std::uint64_t(16) << 20) - 1, true);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().size(), (qsizetype(16) << 20) * 3 - 1);
}

// A pair of 5 GiB sparse files: the scroll bar covers every row, the end of
// the files is reached, offsets take nine digits, F3 crosses the holes.
TEST(ViewerLargeFiles, ScrollsAndSearchesPastFourGiB) {
    // File 1 holds 'z' at its last byte and file 2 holds 'q' at 2^32 + 1; everything else reads as
    // zero. F3 from 0 stops first at 4294967297, whose hex needs nine digits, then at size - 1.
    // The ten-second waits allow for scanning gigabytes of holes.
    TempDir dir;
    const std::uint64_t size = std::uint64_t(5) << 30;
    kvirlon::test::sparseFile(dir.file("one"), size, {{size - 1, 'z'}});
    kvirlon::test::sparseFile(dir.file("two"), size, {{(std::uint64_t(1) << 32) + 1, 'q'}});
    ViewerWindow window;
    window.resize(1100, 500);
    ASSERT_TRUE(window.open(dir.file("one"), dir.file("two"), 0, false));
    window.show();
    DifferenceView* view = window.view();
    QScrollBar* bar = view->verticalScrollBar();

    QTest::keyClick(view, Qt::Key_F3);
    QTRY_VERIFY_WITH_TIMEOUT(!view->searching(), 10000);
    EXPECT_EQ(view->cursor(), (std::uint64_t(1) << 32) + 1);
    EXPECT_TRUE(
        window.statusText().startsWith(QStringLiteral("Смещение: 0x100000001 (4294967297)")));
    QTest::keyClick(view, Qt::Key_F3);
    QTRY_VERIFY_WITH_TIMEOUT(!view->searching(), 10000);
    EXPECT_EQ(view->cursor(), size - 1);

    // End scrolls the bar to its maximum and leaves the last of the 335544320 rows on the bottom
    // line of the screen.
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(view->topRow() + static_cast<std::uint64_t>(view->pageRows()), size / 16);
    bar->setValue(bar->maximum() / 2);
    // Half the bar's range must land within a thousandth of the row count of the middle row, size
    // / 32.
    EXPECT_NEAR(static_cast<double>(view->topRow()), static_cast<double>(size / 32),
                size / 16 / 1000);
    bar->setValue(0);
    EXPECT_EQ(view->topRow(), 0u);
    // The last row starts at size - 16, 0x13FFFFFF0, printed in nine digits.
    EXPECT_TRUE(view->rowText(size / 16 - 1).startsWith(QStringLiteral("13FFFFFF0  00 ")));
}

// Rewriting file 2 with 5000 bytes must be reported within three periods of kChangeCheckMs; before
// the rewrite, nothing is reported.
TEST(ViewerChanges, AFileChangedOnDiskIsSaidInTheStatus) {
    Fixture f;
    EXPECT_FALSE(f.window->statusText().contains(QStringLiteral("изменён")));
    kvirlon::test::writeFile(f.path2, pattern(5000));
    QTRY_VERIFY_WITH_TIMEOUT(
        f.window->statusText().contains(QStringLiteral("Файл изменён на диске")),
        3 * DifferenceView::kChangeCheckMs);
}

TEST(ViewerOpen, AFileThatCannotBeOpenedIsNamed) {
    TempDir dir;
    ViewerWindow window;
    // Open fails when file 2 does not exist, and the status line names file 2 with the system's
    // error text. The window stays usable, and F3 starts no search.
    EXPECT_FALSE(window.open(dir.write("one", "abc"), dir.file("missing"), 0, false));
    EXPECT_EQ(window.statusText(),
              QStringLiteral("Не удалось открыть файл N 2: No such file or directory"));
    window.show();
    QTest::keyClick(window.view(), Qt::Key_F3);  // nothing to search, nothing breaks
    EXPECT_FALSE(window.view()->searching());
}

// A FIFO with no writer (or a device) is refused at once with words that say
// why; the window does not wait for a writer.
TEST(ViewerOpen, AFifoOrDeviceIsRefusedAtOnceWithItsReason) {
    // No writer ever opens the FIFO, so the refusal must come without waiting on it. A FIFO as
    // file 1 and /dev/zero as file 2 are both refused, each message naming its file number. A
    // later open of a regular file still succeeds, here with the same file on both sides.
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ViewerWindow window;
    EXPECT_FALSE(window.open(fifo, dir.write("two", "abc"), 0, false));
    EXPECT_EQ(window.statusText(),
              QStringLiteral("Файл N 1 не открыт: это канал, сокет или устройство, а листать "
                             "можно только обычный файл или диск"));
    EXPECT_FALSE(window.open(dir.file("two"), "/dev/zero", 0, false));
    EXPECT_TRUE(window.statusText().startsWith(QStringLiteral("Файл N 2 не открыт: это канал")));
    EXPECT_TRUE(window.open(dir.file("two"), dir.file("two"), 0, false))
        << "a later open of files works";
}

}  // namespace
