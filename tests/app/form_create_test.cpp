// Window creation: the small-screen notice before the window shows, and the
// greeting ticker that starts after it and keeps moving.
#include <QApplication>
#include <QTimer>

#include "formcontrols.h"
#include "formfixture.h"
#include "greetingticker.h"
#include "rowname.h"
#include "taboutbox.h"

namespace {

const QString kSmallScreen = QStringLiteral(
    "plain:Внимание! Эта программа ориентирована на работу при разрешении экрана 800x600 точек.");

// Scans every top-level widget for a visible TForm1, so a main window shown by any path counts,
// not only the fixture's `form`.
bool anyMainWindowVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TForm1*>(w) && w->isVisible()) return true;
    return false;
}

// One screen size and whether the small-screen notice is expected for it; PrintTo makes gtest
// print the case by its name.
struct ScreenCase {
    const char* name;
    int width;
    int height;
    bool notice;
    friend void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }
};

class FormScreen : public FormFixture, public ::testing::WithParamInterface<ScreenCase> {};

// Gives the ticker greeting with its first `position` characters dropped; for example, position 1
// is the text after the first tick.
QString greetingFrom(std::size_t position) {
    return QString::fromStdU16String(kvirlon::GreetingTicker::greeting())
        .mid(static_cast<qsizetype>(position));
}

}  // namespace

TEST_P(FormScreen, NoticeForASmallScreenComesBeforeTheWindowShows) {
    screen = QSize(GetParam().width, GetParam().height);
    // Starting at true means a notice case where the box callback never runs fails the
    // EXPECT_FALSE below.
    bool windowVisibleAtNotice = true;
    // whileShown runs while the box is up, so visibility is sampled at the moment of the notice
    // rather than after open() returns.
    boxes.whileShown = [&](const QString&) { windowVisibleAtNotice = anyMainWindowVisible(); };
    open();
    if (GetParam().notice) {
        EXPECT_EQ(boxes.events, QStringList({QStringLiteral("beep"), kSmallScreen}));
        EXPECT_FALSE(windowVisibleAtNotice);
    } else {
        EXPECT_TRUE(boxes.events.isEmpty());
    }
    EXPECT_TRUE(form->Timer1->isActive()) << "the ticker starts after the notice";
}

// The cases sit on the boundary: 799x600 and 800x599 each expect the notice on their own, while
// exactly 800x600 does not.
INSTANTIATE_TEST_SUITE_P(FormCreate, FormScreen,
                         ::testing::Values(ScreenCase{"Exactly800x600", 800, 600, false},
                                           ScreenCase{"Narrower799x600", 799, 600, true},
                                           ScreenCase{"Lower800x599", 800, 599, true},
                                           ScreenCase{"Small640x480", 640, 480, true},
                                           ScreenCase{"Large1024x768", 1024, 768, false}),
                         kvirlon::test::RowName());

TEST_F(FormFixture, TickerStartsEmptyAndMovesEveryHalfSecond) {
    open();
    EXPECT_TRUE(controls(*form).Label14->text().isEmpty());
    EXPECT_EQ(form->Timer1->interval(), 500);
    // The label starts empty. With a 500 ms interval, a 3000 ms wait leaves room for several
    // ticks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controls(*form).Label14->text().isEmpty(); }, 3000));
    EXPECT_EQ(controls(*form).Label14->text(), greetingFrom(1))
        << "the first tick drops one character";
    EXPECT_TRUE(form->Timer1->isActive());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controls(*form).Label14->text() != greetingFrom(1); }, 3000));
    EXPECT_TRUE(controls(*form).Label14->text().startsWith(greetingFrom(2)));
}

TEST_F(FormFixture, TickerMovesWhileTheAboutBoxIsOpen) {
    open();
    TAboutBox about;
    form->setAboutBox(&about);
    QString before, after;
    // Both timers are queued before the click, because click() returns only once the modal box
    // closes. The 1300 ms one samples the label after at least two ticks, then closes the box with
    // Return.
    QTimer::singleShot(50, [&] { before = controls(*form).Label14->text(); });
    QTimer::singleShot(1300, [&] {
        after = controls(*form).Label14->text();
        if (QApplication::activeModalWidget() == &about) QTest::keyClick(&about, Qt::Key_Return);
    });
    click(controls(*form).SpeedButton1);  // returns when the box is closed
    EXPECT_NE(before, after);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(FormFixture, TickerMovesWhileARunIsHeld) {
    write("a.bin", std::string(60, 'a'));
    write("b.bin", std::string(60, 'b'));
    open();
    fields(path("a.bin"), path("b.bin"), path("r.txt"));
    // While held, the window's events are handled until the ticker has
    // moved twice; the run is still held and waiting at that moment.
    QStringList seen;
    bool heldThroughout = false;
    events.steps = {
        [&] { click(controls(*form).SBPauseResume); },
        [&] {
            seen << controls(*form).Label14->text();
            // Starting from the first sample, the loop collects two distinct later texts, that is,
            // two ticks. WaitForMoreEvents blocks between events instead of spinning.
            while (seen.size() < 3) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                if (controls(*form).Label14->text() != seen.last())
                    seen << controls(*form).Label14->text();
            }
            // Confirms that those ticks came while the run was held and running, with one wait
            // counted. The click after this resumes the run so it can end.
            heldThroughout = form->Paused() && form->running() && events.waits == 1;
            click(controls(*form).SBPauseResume);
        },
    };
    click(controls(*form).BitBtn4);
    waitForRunEnd();
    EXPECT_TRUE(heldThroughout);
}
