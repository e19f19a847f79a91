// The viewer's rows aligned across shifts (F7, «Учитывать сдвиги"), offscreen:
// a file N 2 with 40 bytes inserted at 100 and one changed byte further on.
// The rows before, in and after the gap, the absent cells, F3 landing on the
// inserted range, the cursor kept on the same byte of file N 1 when the rows
// are turned on and off, and Escape cancelling a map being built.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QStringList>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "differenceview.h"
#include "sparsefile.h"
#include "tempdir.h"
#include "viewerwindow.h"

namespace {

using kvirlon::test::TempDir;

std::string randomText(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

QString hex(char byte) {
    return QStringLiteral("%1")
        .arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Slots 0-99 pairs, 100-139 file N 2's inserted bytes, 140-2039 pairs with
// file N 1 at slot - 40; the pair at slot 1540 (1500 / 1540) differs.
struct Fixture {
    explicit Fixture(std::size_t size = 2000) {
        one = randomText(size, 1);
        two = one.substr(0, 100) + randomText(40, 2) + one.substr(100);
        two[1540] = static_cast<char>(two[1540] ^ 0x11);
        window.resize(1100, 500);
        window.open(dir.write("one", one), dir.write("two", two), 0, false);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        view = window.view();
        view->setFocus();
    }
    void align() {
        QTest::keyClick(view, Qt::Key_F7);
        QTRY_VERIFY_WITH_TIMEOUT(!view->aligning(), 5000);
        ASSERT_TRUE(view->aligned());
    }
    TempDir dir;
    std::string one, two;
    ViewerWindow window;
    DifferenceView* view;
};

TEST(AlignedRows, RowsBeforeInAndAfterTheGap) {
    Fixture f;
    f.align();
    EXPECT_TRUE(f.window.shiftsBox()->isChecked());
    // Slots 96-111: file N 1 ends its run at 99, then the gap.
    QString row6 = QStringLiteral("00000060  ");
    for (int i = 96; i < 100; ++i) row6 += hex(f.one[static_cast<std::size_t>(i)]) + ' ';
    row6 += QStringLiteral("--*").repeated(12);
    EXPECT_TRUE(f.view->rowText(6).startsWith(row6)) << f.view->rowText(6).toStdString();
    EXPECT_TRUE(f.view->rowText(6).contains(QStringLiteral(" | 00000060  ")));
    // Slots 128-143: the gap's end, file N 1 again from 100 (0x64), file N 2 at 0x80.
    const QString row8 = f.view->rowText(8);
    EXPECT_TRUE(row8.startsWith(QStringLiteral("00000064  ") + QStringLiteral("--*").repeated(12) +
                                hex(f.one[100]) + ' '))
        << row8.toStdString();
    EXPECT_TRUE(row8.contains(QStringLiteral(" | 00000080  ") + hex(f.two[128]) + '*'));
    // Slots 144-159: in step again, 40 bytes apart, nothing differs.
    const QString row9 = f.view->rowText(9);
    EXPECT_TRUE(row9.startsWith(QStringLiteral("00000068  ") + hex(f.one[104]) + ' '));
    EXPECT_TRUE(row9.contains(QStringLiteral(" | 00000090  ") + hex(f.two[144]) + ' '));
    EXPECT_FALSE(row9.contains('*'));

    // An absent cell is drawn on the grey ground of bytes past an end (the
    // grab rounds colours to 8 bits a channel).
    const QImage image = f.view->viewport()->grab().toImage();
    const QColor grey = f.view->palette().color(QPalette::Midlight);
    const auto groundIsGrey = [&](QPoint cell) {
        const QColor c =
            image.pixelColor(cell.x(), cell.y() - f.view->fontMetrics().height() / 2 + 1);
        return std::abs(c.red() - grey.red()) <= 1 && std::abs(c.green() - grey.green()) <= 1 &&
               std::abs(c.blue() - grey.blue()) <= 1;
    };
    EXPECT_TRUE(groundIsGrey(f.view->hexPoint(8, 0, 0)));
    EXPECT_TRUE(groundIsGrey(f.view->hexPoint(7, 0, 15)));
    EXPECT_FALSE(groundIsGrey(f.view->hexPoint(8, 0, 12)));
    EXPECT_FALSE(groundIsGrey(f.view->hexPoint(9, 0, 0)));

    // A click on a cell of an aligned row puts the cursor on its slot.
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      f.view->hexPoint(8, 1, 3));
    EXPECT_EQ(f.view->cursor(), 131u);
    EXPECT_TRUE(
        f.window.statusText().startsWith(QStringLiteral("Смещение: N 1 нет, N 2 0x00000083 (131)")))
        << f.window.statusText().toStdString();
}

TEST(AlignedRows, F3FindsTheInsertedRangeOnceThenTheChangedByte) {
    Fixture f;
    f.align();
    const auto press = [&](Qt::KeyboardModifiers mods) {
        QTest::keyClick(f.view, Qt::Key_F3, mods);
        QTRY_VERIFY_WITH_TIMEOUT(!f.view->searching(), 5000);
    };
    press(Qt::NoModifier);
    EXPECT_EQ(f.view->cursor(), 100u);
    press(Qt::NoModifier);
    EXPECT_EQ(f.view->cursor(), 1540u);
    EXPECT_TRUE(f.window.statusText().startsWith(
        QStringLiteral("Смещение: N 1 0x000005DC (1500), N 2 0x00000604 (1540)")));
    press(Qt::NoModifier);
    EXPECT_EQ(f.view->cursor(), 1540u);
    EXPECT_TRUE(f.window.statusText().endsWith(QStringLiteral("Различий больше нет")));
    press(Qt::ShiftModifier);
    EXPECT_EQ(f.view->cursor(), 100u);
    // From inside the gap the previous difference is the gap's start.
    f.view->goTo(200);  // file N 1's 200: slot 240
    EXPECT_EQ(f.view->cursor(), 240u);
    QTest::keyClick(f.view, Qt::Key_Up);
    QTest::keyClick(f.view, Qt::Key_Up);
    QTest::keyClick(f.view, Qt::Key_Up);
    QTest::keyClick(f.view, Qt::Key_Up);
    QTest::keyClick(f.view, Qt::Key_Up);
    QTest::keyClick(f.view, Qt::Key_Up);
    QTest::keyClick(f.view, Qt::Key_Up);
    EXPECT_EQ(f.view->cursor(), 128u);
    press(Qt::ShiftModifier);
    EXPECT_EQ(f.view->cursor(), 100u);
}

TEST(AlignedRows, TurningOnAndOffKeepsTheByteOfFileOne) {
    Fixture f;
    f.view->goTo(1000);
    f.align();
    EXPECT_EQ(f.view->cursor(), 1040u);
    // Off by the check box: back at file N 1's 1000, rows by offset again.
    f.window.shiftsBox()->click();
    EXPECT_FALSE(f.view->aligned());
    EXPECT_EQ(f.view->cursor(), 1000u);
    EXPECT_TRUE(f.window.statusText().startsWith(QStringLiteral("Смещение: 0x000003E8 (1000)")));
    EXPECT_TRUE(f.view->rowText(8).startsWith(QStringLiteral("00000080  ")));
    // On again (the finished map is kept), the cursor into the gap, off: file
    // N 1's next byte.
    QTest::keyClick(f.view, Qt::Key_F7);
    EXPECT_TRUE(f.view->aligned());
    EXPECT_FALSE(f.view->aligning());
    EXPECT_EQ(f.view->cursor(), 1040u);
    f.view->goTo(99);
    QTest::keyClick(f.view, Qt::Key_Right);
    QTest::keyClick(f.view, Qt::Key_Right);
    EXPECT_EQ(f.view->cursor(), 101u);
    QTest::keyClick(f.view, Qt::Key_F7);
    EXPECT_FALSE(f.window.shiftsBox()->isChecked());
    EXPECT_EQ(f.view->cursor(), 100u);
}

// A map of 8 MiB files is being built when Escape comes: aligned rows go off,
// the check box with them.
TEST(AlignedRows, EscapeCancelsTheMapBeingBuilt) {
    Fixture f(8 << 20);
    f.view->goTo(5000);
    QTest::keyClick(f.view, Qt::Key_F7);
    EXPECT_TRUE(f.view->aligning());
    EXPECT_TRUE(f.window.shiftsBox()->isChecked());
    EXPECT_TRUE(f.window.statusText().endsWith(
        QStringLiteral("Выравнивание по сдвигам… 0 % (Esc — прервать)")))
        << f.window.statusText().toStdString();
    QTest::keyClick(f.view, Qt::Key_Escape);
    EXPECT_FALSE(f.view->aligning());
    EXPECT_FALSE(f.view->aligned());
    EXPECT_FALSE(f.window.shiftsBox()->isChecked());
    EXPECT_EQ(f.view->cursor(), 5000u);
    EXPECT_TRUE(f.window.statusText().endsWith(QStringLiteral("Выравнивание прервано")));
}

// A 1 GiB sparse pair takes many slices: meanwhile the status line gives the
// share of file N 1 aligned, growing, and the rows worked out so far are
// shown while the rest are not there yet.
TEST(AlignedRows, RowsAndProgressWhileTheMapIsBuilt) {
    TempDir dir;
    const std::uint64_t size = std::uint64_t(1) << 30;
    kvirlon::test::sparseFile(dir.file("one"), size, {{100, 'a'}});
    kvirlon::test::sparseFile(dir.file("two"), size, {{100, 'b'}});
    ViewerWindow window;
    window.resize(1100, 500);
    ASSERT_TRUE(window.open(dir.file("one"), dir.file("two"), 0, false));
    window.show();
    DifferenceView* view = window.view();
    view->setAligned(true);
    const auto percent = [&] {
        const QString status = window.statusText();
        const QString head = QStringLiteral("Выравнивание по сдвигам… ");
        const qsizetype at = status.indexOf(head);
        return at < 0 ? -1 : status.mid(at + head.size()).section(' ', 0, 0).toInt();
    };
    QTRY_VERIFY_WITH_TIMEOUT(percent() > 0, 10000);
    ASSERT_TRUE(view->aligning());
    const int first = percent();
    EXPECT_LT(first, 100);
    EXPECT_TRUE(view->rowText(0).startsWith(QStringLiteral("00000000  00 00 ")));
    EXPECT_TRUE(view->rowText(6).contains(QStringLiteral(" 61*")));
    EXPECT_EQ(view->rowText(size / 16 - 1), QString());
    QTRY_VERIFY_WITH_TIMEOUT(percent() > first || !view->aligning(), 10000);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->aligned());
}

}  // namespace

// A selection in aligned rows is a run of slots: Ctrl+C copies the bytes the
// copy side's file has there, Ctrl+Shift+C the aligned rows.
TEST(AlignedRows, CopiesEachFilesBytesOfTheSelectedSlots) {
    Fixture f;
    f.align();
    const auto hexOf = [](const std::string& bytes) {
        QStringList cells;
        for (const char byte : bytes) cells << hex(byte);
        return cells.join(QLatin1Char(' '));
    };
    QClipboard* clipboard = QApplication::clipboard();
    // Slots 96-103: file N 1's bytes 96-99, then the gap; file N 2's 96-103.
    f.view->goTo(96);
    for (int i = 0; i < 7; ++i) QTest::keyClick(f.view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(f.view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), hexOf(f.one.substr(96, 4)));

    const int row = 6 - static_cast<int>(f.view->topRow());
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, f.view->hexPoint(row, 1, 0));
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      f.view->hexPoint(row, 1, 7));
    ASSERT_EQ(f.view->copySide(), 1);
    QTest::keyClick(f.view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), hexOf(f.two.substr(96, 8)));
    QTest::keyClick(f.view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboard->text(), f.view->rowText(6));

    // Slots 104-111 lie in the gap: file N 1 has no byte there.
    clipboard->setText(QStringLiteral("before"));
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, f.view->hexPoint(row, 0, 8));
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      f.view->hexPoint(row, 0, 15));
    QTest::keyClick(f.view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
    EXPECT_TRUE(f.view->statusText().contains(QStringLiteral("нет байтов файла N 1")));
}
