// The message boxes: the full-stop rule of the error report (through a
// recording double), and the real boxes' caption, icon, text and keys.
#include <gtest/gtest.h>

#include "rowname.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

#include "messagebox.h"
#include "messageboxes.h"
#include "recordingboxes.h"

struct FullStopCase {
    const char* name;
    const char* text;
    const char* shown;
    friend void PrintTo(const FullStopCase& c, std::ostream* os) { *os << c.name; }
};

class FullStop : public ::testing::TestWithParam<FullStopCase> {};

// The recording double applies the same full-stop rule as the real errorReport, which turns "Disk
// full" into "Disk full." in ErrorBoxAndErrorReport.
TEST_P(FullStop, FollowsTheRule) {
    RecordingBoxes boxes;
    boxes.errorReport(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(boxes.events,
              QStringList(QStringLiteral("report:") + QString::fromUtf8(GetParam().shown)));
}

// From the rows, a full stop is added after a letter, digit, slash or colon. Text ending in '.',
// '!', a blank, a comma, a minus, a quote or a line feed is kept as it is, and empty text stays
// empty.
INSTANTIATE_TEST_SUITE_P(
    MessageBoxes, FullStop,
    ::testing::Values(
        FullStopCase{"Empty", "", ""}, FullStopCase{"EndsInLetter", "Disk full", "Disk full."},
        FullStopCase{"EndsInCyrillic", "Нет файла", "Нет файла."},
        FullStopCase{"EndsInFullStop", "Done.", "Done."},
        FullStopCase{"EndsInExclamation", "Stop!", "Stop!"},
        FullStopCase{"EndsInBlank", "Unable to write to ", "Unable to write to "},
        FullStopCase{"EndsInComma", "a,", "a,"}, FullStopCase{"EndsInMinus", "a-", "a-"},
        FullStopCase{"EndsInSlash", "Cannot open file /tmp/", "Cannot open file /tmp/."},
        FullStopCase{"EndsInDigit", "I/O error 32", "I/O error 32."},
        FullStopCase{"EndsInColon", "path:", "path:."},
        FullStopCase{"EndsInQuote", "file \"x\"", "file \"x\""},
        FullStopCase{"EndsInLineFeed", "line\n", "line\n"}),
    kvirlon::test::RowName());

namespace {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool modal = false;
    // The centre of the box's geometry, compared with the available screen's centre.
    QPoint centre;  // of the box, as placed on the screen
    int width = 0;
};

// Shows a box with show(); once it is up, records it and presses key.
SeenBox showAndPress(const std::function<void()>& show, int key) {
    SeenBox seen;
    bool pressed = false;
    QTimer poll;
    poll.setInterval(10);
    // show() blocks in the box's own event loop; this 10 ms timer fires inside that loop, finds
    // the box as the active modal widget and answers it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // `pressed` makes sure the key goes to one box only once; polls after the box has closed
        // find nothing to do.
        if (!box || pressed) return;
        pressed = true;
        seen = {box->windowTitle(),       box->text(), box->icon(), box->isModal(),
                box->geometry().center(), box->width()};
        QTest::keyClick(box, static_cast<Qt::Key>(key));
    });
    poll.start();
    show();
    poll.stop();
    // Fails when no message box ever became the active modal widget.
    EXPECT_TRUE(pressed);
    return seen;
}

}  // namespace

TEST(MessageBoxes, PlainBoxHasTheTitleAndNoIconAndClosesWithEnterOrEsc) {
    // The application name becomes the caption of the plain box and of the error report.
    QCoreApplication::setApplicationName(QStringLiteral("Kvirlon"));
    MessageBoxes boxes;
    // The same box is shown once per key, since both Enter and Escape must close it.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        const SeenBox seen =
            showAndPress([&] { boxes.plainBox(QStringLiteral("Проснись! Готово ...")); }, key);
        EXPECT_EQ(seen.title, QStringLiteral("Kvirlon"));
        EXPECT_EQ(seen.text, QStringLiteral("Проснись! Готово ..."));
        EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
        EXPECT_TRUE(seen.modal);
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // A Manhattan distance of at most 2 pixels allows for rounding in the placement.
        EXPECT_LE((seen.centre - screenCentre).manhattanLength(), 2)
            << "box centre " << seen.centre.x() << "," << seen.centre.y();
    }
}

TEST(MessageBoxes, ErrorBoxAndErrorReport) {
    QCoreApplication::setApplicationName(QStringLiteral("Kvirlon"));
    MessageBoxes boxes;
    SeenBox seen =
        showAndPress([&] { boxes.errorBox(QStringLiteral("Один из файлов - НУЛЕВОЙ длины !")); },
                     Qt::Key_Return);
    // errorBox is captioned "Error", while errorReport below takes the application name. Both show
    // the critical icon.
    EXPECT_EQ(seen.title, QStringLiteral("Error"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.text, QStringLiteral("Один из файлов - НУЛЕВОЙ длины !"));

    seen = showAndPress([&] { boxes.errorReport(QStringLiteral("Disk full")); }, Qt::Key_Escape);
    EXPECT_EQ(seen.title, QStringLiteral("Kvirlon"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    // The real errorReport adds the full stop as the recording double does.
    EXPECT_EQ(seen.text, QStringLiteral("Disk full."));
}

namespace {

// How a question is answered, and what it then returns.
struct AnswerCase {
    const char* name;
    std::function<void(QMessageBox&)> act;
    // The value that question() must return after `act`.
    bool yes;
};

class QuestionAnswer : public ::testing::TestWithParam<AnswerCase> {};

}  // namespace

// The real question box: its caption, icon and Russian buttons; only «Да»
// says yes, whatever else closes it (Enter on the default button, Esc, a
// stop signal's reject) says no.
TEST_P(QuestionAnswer, OnlyYesSaysYes) {
    QCoreApplication::setApplicationName(QStringLiteral("Kvirlon"));
    MessageBoxes boxes;
    SeenBox seen;
    QStringList buttons;
    bool acted = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || acted) return;
        acted = true;
        seen = {box->windowTitle(),       box->text(), box->icon(), box->isModal(),
                box->geometry().center(), box->width()};
        // The button texts are collected while the box is up, then sorted below so that the
        // platform's button order does not matter.
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        GetParam().act(*box);
    });
    poll.start();
    // Blocks until `act` closes the box from inside the timer.
    const bool answer = boxes.question(QStringLiteral("Заменить его?"));
    poll.stop();
    ASSERT_TRUE(acted);
    EXPECT_EQ(answer, GetParam().yes);
    EXPECT_EQ(seen.title, QStringLiteral("Kvirlon"));
    EXPECT_EQ(seen.text, QStringLiteral("Заменить его?"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_TRUE(seen.modal);
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({QStringLiteral("Да"), QStringLiteral("Нет")}));
}

INSTANTIATE_TEST_SUITE_P(
    MessageBoxes, QuestionAnswer,
    ::testing::Values(
        AnswerCase{"YesClicked",
                   [](QMessageBox& box) {
                       QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
                   },
                   true},
        AnswerCase{"NoClicked",
                   [](QMessageBox& box) {
                       QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton);
                   },
                   false},
        AnswerCase{"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        AnswerCase{"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); },
                   false},
        AnswerCase{"Rejected", [](QMessageBox& box) { box.reject(); }, false}),
    kvirlon::test::RowName());

// Each box has a short text, so its width comes from the caption.
TEST(MessageBoxes, NarrowBoxesAreWideEnoughForTheirCaptionAndStayCentred) {
    QCoreApplication::setApplicationName(QStringLiteral("Kvirlon"));
    MessageBoxes boxes;
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Three boxes with short texts, each paired with the caption it must show.
    const std::vector<std::pair<QString, std::function<void()>>> shows = {
        {QStringLiteral("Kvirlon"), [&] { boxes.errorReport(QStringLiteral("I/O error 32")); }},
        {QStringLiteral("Kvirlon"), [&] { boxes.plainBox(QStringLiteral("x")); }},
        {QStringLiteral("Error"), [&] { boxes.errorBox(QStringLiteral("x")); }},
    };
    for (const auto& [caption, show] : shows) {
        const SeenBox seen = showAndPress(show, Qt::Key_Return);
        EXPECT_EQ(seen.title, caption);
        // The box must be at least as wide as captionWidth, so that its caption is not cut.
        EXPECT_GE(seen.width, MessageBox::captionWidth(caption)) << seen.text.toStdString();
        EXPECT_LE((seen.centre - screenCentre).manhattanLength(), 2) << seen.text.toStdString();
    }
}

TEST(MessageBoxes, CaptionWidthLeavesRoomForTheTitleBarsButtons) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int text = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Kvirlon"));
    // At least the bold caption text's width plus 3 * 24 pixels.
    EXPECT_GE(MessageBox::captionWidth(QStringLiteral("Kvirlon")), text + 3 * 24);
    // A longer caption needs a wider box.
    EXPECT_GT(MessageBox::captionWidth(QStringLiteral("Kvirlon Kvirlon")),
              MessageBox::captionWidth(QStringLiteral("Kvirlon")));
}

struct BreakCase {
    const char* name;
    const char* text;
    int maxWidthInChars;   // the width limit, in characters
    const char* expected;  // '|' for each break point expected
    friend void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }
};

class BreakableText : public ::testing::TestWithParam<BreakCase> {};

// Break points go only into runs too wide for the box, after their slashes
// first; taken out again, they leave the text as it was. A monospaced font
// makes the widths countable.
TEST_P(BreakableText, BreaksOnlyTooWideRuns) {
    const BreakCase& c = GetParam();
    // Asks for a fixed-pitch font, so that each character is as wide as every other and widths can
    // be counted in characters.
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setFixedPitch(true);
    const QFontMetrics metrics(mono);
    // "Mi/" and "MMM" mix narrow and wide glyphs; equal widths show that the font really is
    // fixed-pitch.
    ASSERT_EQ(metrics.horizontalAdvance(QStringLiteral("Mi/")),
              metrics.horizontalAdvance(QStringLiteral("MMM")))
        << "the fixture needs a fixed-pitch font";
    // The limit is the width of maxWidthInChars copies of 'M', e.g. 10 characters' width.
    const QString got = MessageBox::breakableText(
        QString::fromUtf8(c.text), metrics,
        metrics.horizontalAdvance(QString(c.maxWidthInChars, QLatin1Char('M'))));
    QString shown = got;
    // Break points are U+200B zero-width spaces; they are shown as '|' to match `expected`.
    shown.replace(QChar(0x200B), QLatin1Char('|'));
    EXPECT_EQ(shown.toStdString(), c.expected);
    // Removing every U+200B must give back the text exactly.
    EXPECT_EQ(QString(got).remove(QChar(0x200B)), QString::fromUtf8(c.text));
}

// "/abcdefghijklmnopqrstu" is 22 characters with no slash after the first. It breaks after the
// slash, then every 10 characters: abcdefghij, klmnopqrst, u. Sixteen b's go as 10 and 6, the 6
// followed by their slash.
INSTANTIATE_TEST_SUITE_P(
    MessageBox, BreakableText,
    ::testing::Values(BreakCase{"ShortTextUnchanged", "Disk full.", 20, "Disk full."},
                      BreakCase{"ShortPathUnchanged", "Unable to write to /tmp/a/lurven.ini.", 20,
                                "Unable to write to /tmp/a/lurven.ini."},
                      BreakCase{"LongPathBreaksAfterSlashes", "at /aaaa/bbbb/cccc/dddd", 10,
                                "at /|aaaa/|bbbb/|cccc/|dddd"},
                      BreakCase{"PartWithoutSlashBreaksWhereFull", "x /abcdefghijklmnopqrstu", 10,
                                "x /|abcdefghij|klmnopqrst|u"},
                      BreakCase{"BlanksKept", "a  /bbbbbbbbbbbbbbbb/c \n d", 10,
                                "a  /|bbbbbbbbbb|bbbbbb/|c \n d"}),
    kvirlon::test::RowName());

// An error report naming a path of 400 characters without a blank: the box
// fits on the screen, its label is as wide as its text needs (nothing cut),
// and screen readers still read the text unchanged.
TEST(MessageBoxes, ALongPathIsWrappedAndWhollyShown) {
    // 5 + 60 + 1 + 330 + 11 = 407 characters with no blank. The 330 x's have no slash, so they can
    // only break where a line is full.
    const QString path = QStringLiteral("/tmp/") + QString(60, QLatin1Char('k')) +
                         QStringLiteral("/") + QString(330, QLatin1Char('x')) +
                         QStringLiteral("/lurven.ini");
    const QString text = QStringLiteral("Unable to write to ") + path + QLatin1Char('.');
    MessageBox box(QMessageBox::Critical, QStringLiteral("Kvirlon"), text, QMessageBox::Ok);
    box.show();
    // Gives the box time to lay itself out and be placed before its geometry is measured.
    QTest::qWait(50);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(box.frameGeometry()))
        << box.frameGeometry().width() << " wide on a screen of " << screen.width();
    // "qt_msgbox_label" is the object name of the label inside QMessageBox that holds the text.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(screen.contains(QRect(label->mapToGlobal(QPoint(0, 0)), label->size())));
    // The label is not narrower than its size hint, nor lower than its height for that width, so
    // no text is cut.
    EXPECT_GE(label->width(), label->minimumSizeHint().width());
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    // The accessible name carries the text without the break points.
    EXPECT_EQ(label->accessibleName(), text);
    EXPECT_EQ(box.text().remove(QChar(0x200B)), text);
}
