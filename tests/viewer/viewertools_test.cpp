// The viewer's count of differences and overview strip, F5, the keys that
// close it, offsets of either file and past the end, messages that go when
// the cursor moves, the code page box, and F3 while aligned rows are still
// being built; offscreen, on real files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <cstdint>
#include <random>
#include <string>

#include "differenceview.h"
#include "overviewbuckets.h"
#include "overviewstrip.h"
#include "rowname.h"
#include "sparsefile.h"
#include "tempdir.h"
#include "viewerwindow.h"

namespace {

using kvirlon::OverviewBuckets;
using kvirlon::test::PrintTo;
using kvirlon::test::TempDir;

// Used as the timeout of the QTRY_VERIFY_WITH_TIMEOUT waits on small files; the 4 GiB and 8 MiB
// cases below pass 60000 instead, because they scan or align far more data.
constexpr int kWait = 10000;  // ms a condition may take on a loaded machine

// Byte i is 'A' + i % 26, so the alphabet repeats every 26 bytes (byte 27 is 'B'). Two calls of
// the same length give equal content, which is how IdenticalFilesHaveNone gets a pair with no
// difference.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + i % 26);
    return s;
}

// A fixed seed gives the same mt19937 sequence on each run, so the same seed gives the same text.
// The char cast keeps only the low byte of each 32-bit draw. ViewerClose relies on this to build
// two equal files from seed 7 that then differ in one byte.
std::string randomText(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

// A window over two files, shown and with the view focused; the window is
// deleted when closed, so the fixture keeps a guarded pointer.
struct Viewer {
    // The offset goes to open() and is where the cursor starts: ViewerMessages opens at 4000, the
    // last difference, and the F5 test expects 2500 after construction with 2500. Key clicks only
    // reach the view once the window is active, so activation is awaited before focus is set.
    Viewer(const std::string& one, const std::string& two, std::uint64_t offset = 0) {
        path1 = dir.write("one", one);
        path2 = dir.write("two", two);
        window = new ViewerWindow;
        window->resize(1100, 500);
        window->open(path1, path2, offset, false);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        view = window->view();
        view->setFocus();
    }
    // QPointer becomes null once the window has deleted itself on close, and deleting null does
    // nothing. The destructor therefore works both after a test closed the window and when the
    // window is still open.
    ~Viewer() { delete window.data(); }
    // The count has ended and the window says so.
    void counted() {
        // Both conditions are needed: the view's flag can be set while the window still shows an
        // in-progress text with "…". A test that read countText after waiting only for the flag
        // could catch that interim text.
        QTRY_VERIFY_WITH_TIMEOUT(
            view->countDone() && !window->countText().contains(QStringLiteral("…")), kWait);
    }
    // Ctrl+G goes to the window, then the text is put straight into the offset field, and Return
    // on that field makes the window act on it. The tests check the cursor right after this, with
    // no wait.
    void typeOffset(const QString& text) {
        QTest::keyClick(window, Qt::Key_G, Qt::ControlModifier);
        window->offsetField()->setText(text);
        QTest::keyClick(window->offsetField(), Qt::Key_Return);
    }
    TempDir dir;
    std::string path1, path2;
    QPointer<ViewerWindow> window;
    DifferenceView* view;
};

// 4096 bytes in file N 1; file N 2 of size2 bytes differs at 5, 6, 2000 and 4000.
std::string changed(std::size_t size2) {
    // Offsets at or past size2 are skipped. A 3000-byte file 2 is therefore changed only at 5, 6
    // and 2000, and the tail from 3000 to 4095 that it lacks counts as one more difference.
    std::string two = pattern(size2);
    for (const std::size_t k : {5, 6, 2000, 4000})
        if (k < two.size()) two[k] = '#';
    return two;
}

// name becomes the test's name through RowName; at is where the cursor is put; text is the
// expected count line.
struct CountCase {
    std::string name;
    std::size_t size2;
    std::uint64_t at;
    QString text;
};

class ViewerCount : public testing::TestWithParam<CountCase> {};

TEST_P(ViewerCount, SaysWhichDifferenceTheCursorIsOnOfHowMany) {
    const CountCase& c = GetParam();
    Viewer v(pattern(4096), changed(c.size2));
    // Waiting for the count first means goTo only moves the cursor among differences that are all
    // counted, so the text is final.
    v.counted();
    v.view->goTo(c.at);
    EXPECT_EQ(v.window->countText(), c.text);
}

// Worked cases: at 3000, the differences at 5, 6 and 2000 lie before the cursor, giving 3 of 4.
// With a 3000-byte file 2, only the tail's first byte, 3000, counts as being on difference 4; 3500
// is inside the tail and counts it as before the cursor. An empty file 2 gives a single tail and
// no other difference.
INSTANTIATE_TEST_SUITE_P(
    Places, ViewerCount,
    testing::Values(
        CountCase{"BeforeTheFirst", 4096, 0, QStringLiteral("Различий до курсора: 0 из 4")},
        CountCase{"OnTheFirst", 4096, 5, QStringLiteral("Различие 1 из 4")},
        CountCase{"OnTheSecondRightAfter", 4096, 6, QStringLiteral("Различие 2 из 4")},
        CountCase{"Between", 4096, 3000, QStringLiteral("Различий до курсора: 3 из 4")},
        CountCase{"OnTheLast", 4096, 4000, QStringLiteral("Различие 4 из 4")},
        CountCase{"OnTheTailOnce", 3000, 3000, QStringLiteral("Различие 4 из 4")},
        CountCase{"InsideTheTail", 3000, 3500, QStringLiteral("Различий до курсора: 4 из 4")},
        CountCase{"EmptySecondFileIsOneTail", 0, 0, QStringLiteral("Различие 1 из 1")}),
    kvirlon::test::RowName());

TEST(ViewerCount, IdenticalFilesHaveNone) {
    Viewer v(pattern(5000), pattern(5000));
    v.counted();
    EXPECT_EQ(v.window->countText(), QStringLiteral("Различий нет"));
}

// A 4 GiB sparse pair: both differences counted, the cursor placed among
// them at either end.
TEST(ViewerCount, CountsAFourGiBPairAndPlacesTheCursor) {
    TempDir dir;
    // The 4 must be 64-bit before the shift: 4 << 30 is 4294967296, which does not fit a 32-bit
    // int.
    const std::uint64_t size = std::uint64_t{4} << 30;
    kvirlon::test::sparseFile(dir.file("one"), size, {{10, 'a'}, {size - 1, 'x'}});
    kvirlon::test::sparseFile(dir.file("two"), size, {{10, 'b'}, {size - 1, 'y'}});
    ViewerWindow window;
    // Opening at offset 10 puts the cursor on the first difference, so the finished count reads 1
    // of 2. The next wait allows 60000 ms for scanning 4 GiB.
    ASSERT_TRUE(window.open(dir.file("one"), dir.file("two"), 10, false));
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(
        window.view()->countDone() && !window.countText().contains(QStringLiteral("…")), 60000);
    EXPECT_EQ(window.countText(), QStringLiteral("Различие 1 из 2"));
    window.view()->goTo(size - 1);
    EXPECT_EQ(window.countText(), QStringLiteral("Различие 2 из 2"));
}

// The strip marks the parts that hold a difference and nothing else; a
// click on a mark goes there, so that F3 lands on the difference itself.
TEST(ViewerStrip, MarksWhereTheDifferencesLieAndAClickGoesThere) {
    // 1 << 20 is 1048576 bytes. With the two changes at 100 and 900000, each part is either marked
    // or expected to be empty.
    const std::size_t size = 1 << 20;
    std::string one = pattern(size), two = one;
    two[100] = '#';
    two[900000] = '#';
    Viewer v(one, two);
    v.counted();
    OverviewStrip* strip = v.window->strip();
    // The strip is filled after the count ends; this waits until it holds one mark per part before
    // the marks are read.
    QTRY_VERIFY_WITH_TIMEOUT(static_cast<int>(strip->marks().size()) == strip->parts(), kWait);
    const int parts = strip->parts();
    ASSERT_GT(parts, 50);
    // Maps an offset to its part by offset * parts / size. With 200 parts, 900000 gives part 171
    // and 100 gives part 0.
    const auto partOf = [&](std::uint64_t offset) {
        return static_cast<int>(offset * static_cast<std::uint64_t>(parts) / size);
    };
    for (int part = 0; part < parts; ++part) {
        const bool marked = part == partOf(100) || part == partOf(900000);
        EXPECT_EQ(strip->marks()[static_cast<std::size_t>(part)] != 0, marked) << "part " << part;
    }
    // The click's y equals the index of the part holding 900000.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2, partOf(900000)));
    // The click puts the cursor at most one part's length before the byte. With 200 parts a part
    // is 5242 bytes, so the cursor lies in 894759..900000.
    EXPECT_LE(v.view->cursor(), 900000u);
    EXPECT_GT(v.view->cursor() + size / static_cast<std::uint64_t>(parts), 900000u);
    // The click must hand focus back to the view, or the F3 below would not reach it.
    EXPECT_TRUE(v.view->hasFocus());
    QTest::keyClick(v.view, Qt::Key_F3);
    QTRY_VERIFY_WITH_TIMEOUT(!v.view->searching(), kWait);
    EXPECT_EQ(v.view->cursor(), 900000u);
}

// In aligned rows the strip is the map's: the inserted range and the
// changed byte in their own kinds, by file N 1's offset.
TEST(ViewerStrip, AlignedRowsMarkShiftsAndChangesApart) {
    const std::string one = randomText(20000, 1);
    // 40 bytes are inserted at 1000, so file N 2's 15040 is file N 1's 15000. The XOR with 0x11
    // changes that byte.
    std::string two = one.substr(0, 1000) + randomText(40, 2) + one.substr(1000);
    two[15040] = static_cast<char>(two[15040] ^ 0x11);  // file N 1's 15000
    Viewer v(one, two);
    QTest::keyClick(v.view, Qt::Key_F7);
    QTRY_VERIFY_WITH_TIMEOUT(!v.view->aligning(), kWait);
    OverviewStrip* strip = v.window->strip();
    const int parts = strip->parts();
    const std::vector<std::uint8_t> marks = v.view->overviewMarks(static_cast<std::size_t>(parts));
    // Indexes the marks by file N 1's offset scaled to the part count; with 400 parts, 1000 falls
    // in part 20 and 15000 in part 300.
    const auto at = [&](std::uint64_t offset1) {
        return marks[static_cast<std::size_t>(offset1 * static_cast<std::uint64_t>(parts) / 20000)];
    };
    EXPECT_EQ(at(1000), OverviewBuckets::kShifted);
    EXPECT_EQ(at(15000), OverviewBuckets::kChanged);
    EXPECT_EQ(at(8000), 0);
    EXPECT_EQ(strip->marks(), marks);
    // In aligned rows the count has no "of" form, and the inserted run counts as one difference
    // beside the changed byte.
    EXPECT_EQ(v.window->countText(), QStringLiteral("Различий: 2"));
}

// F3 pressed as soon as aligned rows are asked for, before the map has come
// to the inserted range near the end: the search waits for the alignment
// and lands there instead of saying there is none.
TEST(ViewerAligned, F3WhileTheRowsAreBuiltWaitsForThem) {
    // 8 << 20 is 8388608 bytes. The 40 inserted bytes start at size - 1000, so up to there the
    // files match slot for slot and the inserted run starts at slot size - 1000.
    const std::size_t size = 8 << 20;
    const std::string one = randomText(size, 3);
    const std::string two =
        one.substr(0, size - 1000) + randomText(40, 4) + one.substr(size - 1000);
    Viewer v(one, two);
    QTest::keyClick(v.view, Qt::Key_F7);
    // F7 starts the build and returns while it is still running; that is what makes the following
    // F3 race the map.
    ASSERT_TRUE(v.view->aligning());
    QTest::keyClick(v.view, Qt::Key_F3);
    QTRY_VERIFY_WITH_TIMEOUT(!v.view->searching(), 60000);
    EXPECT_EQ(v.view->cursor(), size - 1000);
    EXPECT_FALSE(v.window->statusText().contains(QStringLiteral("Различий больше нет")))
        << v.window->statusText().toStdString();
    // Apart from the inserted run the files are equal, so the second F3 finds nothing. By then the
    // map is finished.
    QTest::keyClick(v.view, Qt::Key_F3);
    QTRY_VERIFY_WITH_TIMEOUT(!v.view->searching(), 60000);
    EXPECT_TRUE(v.window->statusText().endsWith(QStringLiteral("Различий больше нет")));
    EXPECT_FALSE(v.view->aligning());
}

// F5 after file N 2 got shorter: the new size, no change flag, the cursor
// where it was, the missing tail one difference.
TEST(ViewerReload, F5OpensBothAgainWithTheNewSizes) {
    Viewer v(pattern(4096), changed(4096), 2500);
    // POSIX truncate returns 0 on success. Cutting file 2 to 3000 bytes removes the change at 4000
    // and makes 3000..4095 a missing tail.
    ASSERT_EQ(::truncate(v.path2.c_str(), 3000), 0);
    // The view looks for changes on disk every kChangeCheckMs, so three periods leave time for a
    // check to fall in the wait.
    QTRY_VERIFY_WITH_TIMEOUT(
        v.window->statusText().contains(QStringLiteral("Файл изменён на диске (F5 — перечитать)")),
        3 * DifferenceView::kChangeCheckMs);
    QTest::keyClick(v.view, Qt::Key_F5);
    EXPECT_EQ(v.view->cursor(), 2500u);
    EXPECT_TRUE(v.window->statusText().contains(QStringLiteral("Файл N 2: 3000 байт")));
    EXPECT_FALSE(v.window->statusText().contains(QStringLiteral("изменён")));
    v.counted();
    // After the reload the differences are 5, 6, 2000 and the tail at 3000. The cursor at 2500 has
    // three before it: 3 of 4.
    EXPECT_EQ(v.window->countText(), QStringLiteral("Различий до курсора: 3 из 4"));
    QTest::keyClick(v.view, Qt::Key_F3);
    QTRY_VERIFY_WITH_TIMEOUT(!v.view->searching(), kWait);
    EXPECT_EQ(v.view->cursor(), 3000u);
    QTest::keyClick(v.view, Qt::Key_F3);
    QTRY_VERIFY_WITH_TIMEOUT(!v.view->searching(), kWait);
    // The tail counts once, so a second F3 from its first byte stays there and says there are no
    // more.
    EXPECT_EQ(v.view->cursor(), 3000u);
    EXPECT_TRUE(v.window->statusText().endsWith(QStringLiteral("Различий больше нет")));
}

// F5 in aligned rows builds them again and keeps file N 1's byte.
TEST(ViewerReload, F5InAlignedRowsAlignsAgain) {
    const std::string one = randomText(5000, 5);
    const std::string two = one.substr(0, 100) + randomText(40, 6) + one.substr(100);
    Viewer v(one, two);
    v.view->setAligned(true);
    QTRY_VERIFY_WITH_TIMEOUT(!v.view->aligning(), kWait);
    // In aligned rows goTo takes file N 1's offset: 3000 is slot 3040, past the 40 inserted bytes.
    // After F5 rebuilds the map the same byte is at slot 3040 again.
    v.view->goTo(3000);
    QTest::keyClick(v.view, Qt::Key_F5);
    EXPECT_TRUE(v.view->aligned());
    QTRY_VERIFY_WITH_TIMEOUT(!v.view->aligning(), kWait);
    EXPECT_EQ(v.view->cursor(), 3040u);
    EXPECT_TRUE(v.window->shiftsBox()->isChecked());
}

struct CloseCase {
    std::string name;
    bool busy;  // an alignment runs when the key is pressed
    QKeySequence key;
    bool closes;
};

class ViewerClose : public testing::TestWithParam<CloseCase> {};

TEST_P(ViewerClose, EscapeStopsWorkFirstCtrlWAlwaysCloses) {
    const CloseCase& c = GetParam();
    // 32 << 20 is 33554432 bytes. That is large enough for the alignment to still be running when
    // the key arrives; 4096 bytes leave nothing running.
    const std::size_t size = c.busy ? 32 << 20 : 4096;
    std::string two = randomText(size, 7);
    // Flipping the low bit of the middle byte leaves exactly one difference, since file N 1 is
    // drawn from the same seed 7.
    two[size / 2] = static_cast<char>(two[size / 2] ^ 1);
    Viewer v(randomText(size, 7), two);
    if (c.busy) {
        QTest::keyClick(v.view, Qt::Key_F7);
        ASSERT_TRUE(v.view->aligning());
    }
    QTest::keySequence(v.view, c.key);
    // A closing key deletes the window, which the guarded pointer shows as null.
    if (c.closes) {
        QTRY_VERIFY_WITH_TIMEOUT(v.window.isNull(), kWait);
        return;
    }
    // Escape during alignment stops the work but leaves the window open; Ctrl+W closes in both
    // cases.
    ASSERT_FALSE(v.window.isNull());
    EXPECT_TRUE(v.window->isVisible());
    EXPECT_FALSE(v.view->aligning());
    QTest::keyClick(v.view, Qt::Key_Escape);  // nothing runs now: closes
    QTRY_VERIFY_WITH_TIMEOUT(v.window.isNull(), kWait);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ViewerClose,
    testing::Values(CloseCase{"EscapeIdle", false, QKeySequence(Qt::Key_Escape), true},
                    CloseCase{"EscapeWhileAligning", true, QKeySequence(Qt::Key_Escape), false},
                    CloseCase{"CtrlWIdle", false, QKeySequence(Qt::CTRL | Qt::Key_W), true},
                    CloseCase{"CtrlWWhileAligning", true, QKeySequence(Qt::CTRL | Qt::Key_W),
                              true}),
    kvirlon::test::RowName());

struct OffsetCase {
    std::string name;
    bool aligned;
    QString typed;
    std::uint64_t cursor;
    // The status line must end with message. An empty message means the plain status is expected
    // instead, which ends with "байт".
    QString message;  // the status line ends with it; empty: no message
};

class ViewerOffsets : public testing::TestWithParam<OffsetCase> {};

// Aligned: file N 2 has 40 bytes inserted at 100 (slots 100-139); file N 1
// has 2000 bytes, file N 2 2040.
TEST_P(ViewerOffsets, EitherFilesOffsetAndPastTheEnd) {
    const OffsetCase& c = GetParam();
    const std::string one = randomText(2000, 9);
    const std::string two = one.substr(0, 100) + randomText(40, 10) + one.substr(100);
    Viewer v(one, two);
    if (c.aligned) {
        v.view->setAligned(true);
        QTRY_VERIFY_WITH_TIMEOUT(!v.view->aligning(), kWait);
        EXPECT_EQ(v.window->offsetField()->placeholderText(),
                  QStringLiteral("0x… (N 1) или 2:0x… (N 2)"));
    }
    v.typeOffset(c.typed);
    EXPECT_EQ(v.view->cursor(), c.cursor);
    const QString status = v.window->statusText();
    if (c.message.isEmpty()) {
        EXPECT_TRUE(status.endsWith(QStringLiteral("байт"))) << status.toStdString();
    } else {
        EXPECT_TRUE(status.endsWith(c.message)) << status.toStdString();
        // The message goes once the cursor moves.
        QTest::keyClick(v.view, c.cursor == 0 ? Qt::Key_End : Qt::Key_Home);
        EXPECT_FALSE(v.window->statusText().contains(c.message));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Typed, ViewerOffsets,
    testing::Values(
        OffsetCase{"OffsetRows", false, QStringLiteral("0x64"), 100, QString()},
        OffsetCase{"OffsetRowsSecondFileSameOffset", false, QStringLiteral("2:100"), 100,
                   QString()},
        OffsetCase{"OffsetRowsPastTheEnd", false, QStringLiteral("99999"), 2039,
                   QStringLiteral("Смещение 99999 за концом файлов: курсор на последнем байте")},
        OffsetCase{"AlignedFirstFile", true, QStringLiteral("100"), 140, QString()},
        OffsetCase{"AlignedFirstFileSaidSo", true, QStringLiteral("1:0x64"), 140, QString()},
        OffsetCase{"AlignedSecondFileInTheGap", true, QStringLiteral("2:120"), 120, QString()},
        OffsetCase{"AlignedSecondFileAfterTheGap", true, QStringLiteral("2:0x8C"), 140, QString()},
        OffsetCase{"AlignedPastFileOnesEnd", true, QStringLiteral("2000"), 2039,
                   QStringLiteral("Смещение 2000 за концом файла N 1: курсор на последнем байте")},
        OffsetCase{"AlignedPastFileTwosEnd", true, QStringLiteral("2:2040"), 2039,
                   QStringLiteral("Смещение 2040 за концом файла N 2: курсор на последнем байте")},
        OffsetCase{"NotUnderstood", false, QStringLiteral("3:5"), 0,
                   QStringLiteral("Смещение не понято: 3:5")}),
    kvirlon::test::RowName());

TEST(ViewerMessages, NoMoreDifferencesGoesWhenTheCursorMoves) {
    // Opening at 4000 puts the cursor on the last difference, so F3 finds none after it. Left
    // moves the cursor to 3999, and the message must go.
    Viewer v(pattern(4096), changed(4096), 4000);
    QTest::keyClick(v.view, Qt::Key_F3);
    QTRY_VERIFY_WITH_TIMEOUT(!v.view->searching(), kWait);
    EXPECT_TRUE(v.window->statusText().endsWith(QStringLiteral("Различий больше нет")));
    QTest::keyClick(v.view, Qt::Key_Left);
    EXPECT_FALSE(v.window->statusText().contains(QStringLiteral("Различий больше нет")));
}

TEST(ViewerCodePage, TheBoxShowsAndSwitchesTheCodePage) {
    Viewer v(pattern(100), pattern(100));
    QCheckBox* box = v.window->dos866Box();
    EXPECT_FALSE(box->isChecked());
    // F8 and the box change the same setting; each is checked to update the other's state.
    QTest::keyClick(v.view, Qt::Key_F8);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(v.view->dos866());
    box->click();
    EXPECT_FALSE(v.view->dos866());
    EXPECT_FALSE(box->isChecked());
}

}  // namespace

namespace {

// kind and where are combo box indexes; the cases below use kind 0 for hex, 1 and 2 for the two
// code pages, and where 0 for file N 1, 1 for file N 2, 2 for either. keys are pressed one by one
// after Enter. copySide is the file whose match the cursor is on.
struct FindCase {
    std::string name;
    int kind;   // the search bar's "как" item
    int where;  // its "где" item
    QString typed;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;  // after Enter
    std::uint64_t cursor;
    int copySide;
    QString message;
};

class ViewerFind : public testing::TestWithParam<FindCase> {};

// File N 1 has "MZ" at 100 and 3000 and "Жук" in 866 at 500; file N 2 has
// "MZ" at 2000 and "Жук" in 1251 at 600.
TEST_P(ViewerFind, CtrlFFindsBytesAndTextInTheFilesAsked) {
    const FindCase& c = GetParam();
    std::string one = pattern(4096), two = pattern(4096);
    one.replace(100, 2, "MZ");
    one.replace(3000, 2, "MZ");
    one.replace(500, 3, "\x86\xE3\xAA");
    two.replace(2000, 2, "MZ");
    two.replace(600, 3, "\xC6\xF3\xEA");
    Viewer v(one, two);
    QTest::keyClick(v.view, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(v.window->searchBar()->isVisible());
    ASSERT_TRUE(v.window->searchField()->hasFocus());
    v.window->searchKind()->setCurrentIndex(c.kind);
    v.window->searchWhere()->setCurrentIndex(c.where);
    v.window->searchField()->setText(c.typed);  // QTest types ASCII only
    QTest::keyClick(v.window->searchField(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!v.view->searching(), kWait);
    // Each key waits for its search to end before the next is sent, so the keys step through the
    // matches in order.
    for (const auto& [key, mods] : c.keys) {
        QTest::keyClick(v.window->searchField(), key, mods);
        QTRY_VERIFY_WITH_TIMEOUT(!v.view->searching(), kWait);
    }
    EXPECT_EQ(v.view->cursor(), c.cursor);
    EXPECT_EQ(v.view->copySide(), c.copySide);
    EXPECT_TRUE(v.window->statusText().endsWith(c.message)) << v.window->statusText().toStdString();
}

using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
// Keeps the case lists below short.
const Qt::KeyboardModifiers kNone = Qt::NoModifier;
// Matches lie at 100 (file 1), 2000 (file 2) and 3000 (file 1); 100 is 0x64 and 2000 is 0x7D0. F4
// and Return both go to the next match, so the fourth press finds none and leaves the cursor on
// 3000. Shift+Return goes back to 2000. Hex may be upper or lower case, with or without spaces.
// "4D5" has an odd digit count, so it is refused and the cursor stays at 0.
INSTANTIATE_TEST_SUITE_P(
    Typed, ViewerFind,
    testing::Values(
        FindCase{"HexInEither",
                 0,
                 2,
                 QStringLiteral("4d 5a"),
                 {},
                 100,
                 0,
                 QStringLiteral("Найдено в файле N 1 по смещению 0x00000064 (100)")},
        FindCase{"NextMatchIsInFileTwo",
                 0,
                 2,
                 QStringLiteral("4D5A"),
                 {{Qt::Key_F4, kNone}},
                 2000,
                 1,
                 QStringLiteral("Найдено в файле N 2 по смещению 0x000007D0 (2000)")},
        FindCase{"ThirdMatch",
                 0,
                 2,
                 QStringLiteral("4D5A"),
                 {{Qt::Key_F4, kNone}, {Qt::Key_Return, kNone}},
                 3000,
                 0,
                 QStringLiteral("(3000)")},
        FindCase{"NoneAfterTheLastStays",
                 0,
                 2,
                 QStringLiteral("4D5A"),
                 {{Qt::Key_F4, kNone}, {Qt::Key_F4, kNone}, {Qt::Key_F4, kNone}},
                 3000,
                 0,
                 QStringLiteral("Не найдено")},
        FindCase{"BackwardWithShift",
                 0,
                 2,
                 QStringLiteral("4D5A"),
                 {{Qt::Key_F4, kNone}, {Qt::Key_F4, kNone}, {Qt::Key_Return, Qt::ShiftModifier}},
                 2000,
                 1,
                 QStringLiteral("(2000)")},
        FindCase{
            "OnlyFileTwo", 0, 1, QStringLiteral("4D 5A"), {}, 2000, 1, QStringLiteral("(2000)")},
        FindCase{
            "Text866InFileOne", 2, 0, QStringLiteral("Жук"), {}, 500, 0, QStringLiteral("(500)")},
        FindCase{"Text1251NotInFileOne",
                 1,
                 0,
                 QStringLiteral("Жук"),
                 {},
                 0,
                 0,
                 QStringLiteral("Не найдено")},
        FindCase{
            "Text1251InEither", 1, 2, QStringLiteral("Жук"), {}, 600, 1, QStringLiteral("(600)")},
        FindCase{"HexNotUnderstood",
                 0,
                 2,
                 QStringLiteral("4D5"),
                 {},
                 0,
                 0,
                 QStringLiteral("Не понято: нужны пары hex-цифр, например 4D 5A")}),
    kvirlon::test::RowName());

// A search through a 4 GiB sparse pair with no match is still running when
// Escape stops it; a second Escape hides the bar and the window stays.
TEST(ViewerFind, EscapeStopsASearchThenHidesTheBar) {
    TempDir dir;
    const std::uint64_t size = std::uint64_t{4} << 30;
    // The only bytes written are the last ones, so a scan for "01 02 03" over 4 GiB is still
    // running when the next assertion runs.
    kvirlon::test::sparseFile(dir.file("one"), size, {{size - 1, 'x'}});
    kvirlon::test::sparseFile(dir.file("two"), size, {{size - 1, 'y'}});
    auto* window = new ViewerWindow;
    QPointer<ViewerWindow> guard(window);
    ASSERT_TRUE(window->open(dir.file("one"), dir.file("two"), 0, false));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->view(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(window->searchBar()->isVisible());
    QTest::keyClicks(window->searchField(), QStringLiteral("01 02 03"));
    QTest::keyClick(window->searchField(), Qt::Key_Return);
    // The search must still be running here, or the first Escape would hide the bar instead of
    // stopping a search.
    ASSERT_TRUE(window->view()->searching());
    QTest::keyClick(window->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(window->view()->searching());
    EXPECT_TRUE(window->statusText().endsWith(QStringLiteral("Поиск прерван")));
    EXPECT_TRUE(window->searchBar()->isVisible());
    QTest::keyClick(window->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(window->searchBar()->isVisible());
    // Neither Escape may close the window. It is deleted here because nothing in this test closed
    // it.
    ASSERT_FALSE(guard.isNull());
    delete window;
}

}  // namespace
