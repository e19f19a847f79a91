// The message boxes: the full-stop rule of the error report, and the real
// boxes' caption, icon, text and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

#include "messagebox.h"
#include "messageboxes.h"

struct FullStopCase {
    const char* name;
    const char* text;
    const char* shown;
    friend void PrintTo(const FullStopCase& c, std::ostream* os) { *os << c.name; }
};

class FullStop : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(FullStop, FollowsTheRule) {
    EXPECT_EQ(MessageBoxes::withFullStop(QString::fromUtf8(GetParam().text)),
              QString::fromUtf8(GetParam().shown));
}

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
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool modal = false;
    QPoint centre;  // of the box, as placed on the screen
    int width = 0;
};

// Shows a box with show(); once it is up, records it and presses key.
SeenBox showAndPress(const std::function<void()>& show, int key) {
    SeenBox seen;
    bool pressed = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || pressed) return;
        pressed = true;
        seen = {box->windowTitle(),       box->text(), box->icon(), box->isModal(),
                box->geometry().center(), box->width()};
        QTest::keyClick(box, static_cast<Qt::Key>(key));
    });
    poll.start();
    show();
    poll.stop();
    EXPECT_TRUE(pressed);
    return seen;
}

}  // namespace

TEST(MessageBoxes, PlainBoxHasTheTitleAndNoIconAndClosesWithEnterOrEsc) {
    QCoreApplication::setApplicationName(QStringLiteral("Kvirlon"));
    MessageBoxes boxes;
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        const SeenBox seen =
            showAndPress([&] { boxes.plainBox(QStringLiteral("Проснись! Готово ...")); }, key);
        EXPECT_EQ(seen.title, QStringLiteral("Kvirlon"));
        EXPECT_EQ(seen.text, QStringLiteral("Проснись! Готово ..."));
        EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
        EXPECT_TRUE(seen.modal);
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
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
    EXPECT_EQ(seen.title, QStringLiteral("Error"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.text, QStringLiteral("Один из файлов - НУЛЕВОЙ длины !"));

    seen = showAndPress([&] { boxes.errorReport(QStringLiteral("Disk full")); }, Qt::Key_Escape);
    EXPECT_EQ(seen.title, QStringLiteral("Kvirlon"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.text, QStringLiteral("Disk full."));
}

TEST(MessageBoxes, NarrowBoxesAreWideEnoughForTheirCaptionAndStayCentred) {
    QCoreApplication::setApplicationName(QStringLiteral("Kvirlon"));
    MessageBoxes boxes;
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const std::vector<std::pair<QString, std::function<void()>>> shows = {
        {QStringLiteral("Kvirlon"), [&] { boxes.errorReport(QStringLiteral("I/O error 32")); }},
        {QStringLiteral("Kvirlon"), [&] { boxes.plainBox(QStringLiteral("x")); }},
        {QStringLiteral("Error"), [&] { boxes.errorBox(QStringLiteral("x")); }},
    };
    for (const auto& [caption, show] : shows) {
        const SeenBox seen = showAndPress(show, Qt::Key_Return);
        EXPECT_EQ(seen.title, caption);
        EXPECT_GE(seen.width, MessageBox::captionWidth(caption)) << seen.text.toStdString();
        EXPECT_LE((seen.centre - screenCentre).manhattanLength(), 2) << seen.text.toStdString();
    }
}

TEST(MessageBoxes, CaptionWidthLeavesRoomForTheTitleBarsButtons) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int text = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Kvirlon"));
    EXPECT_GE(MessageBox::captionWidth(QStringLiteral("Kvirlon")), text + 3 * 24);
    EXPECT_GT(MessageBox::captionWidth(QStringLiteral("Kvirlon Kvirlon")),
              MessageBox::captionWidth(QStringLiteral("Kvirlon")));
}
