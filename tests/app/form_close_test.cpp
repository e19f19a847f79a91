// Closing the window while a run goes on or is held: the close is granted and
// saved at once, the run goes on to its end, the window closes after it.
// Asked to end by a signal, the window closes the same way but ends the run.
#include <QApplication>
#include <QTimer>

#include "formcontrols.h"
#include "formfixture.h"
#include "reportlines.h"
#include "rowname.h"
#include "taboutbox.h"

using namespace reportlines;
using kvirlon::test::PrintTo;

namespace {

// Each test starts with two inputs written, the window open and the three path fields set to
// a.bin, b.bin and r.txt. A click on BitBtn4 then starts a run that writes its report to r.txt.
class FormCloseDuringRun : public FormFixture {
protected:
    void SetUp() override {
        write("a.bin", input1());
        write("b.bin", input2());
        open();
        fields(path("a.bin"), path("b.bin"), path("r.txt"));
    }
    // The report of a run that reaches its end: differences from 0 to kLength between the header
    // and the closing rule. Comparing r.txt with it shows that the close did not cut the run
    // short.
    std::string fullReport() const {
        return file({{dos(header())}, {rule()}, dos(diffs(0, kLength)), {rule()}});
    }
    // True when lurven.ini holds key=value as a whole line ending in CRLF. The trailing \r\n keeps
    // FileRes=typed from matching a longer value. A missing file reads as no value and gives
    // false.
    bool settingsSay(const std::string& keyValue) const {
        const auto ini = read("lurven.ini");
        return ini && ini->find(keyValue + "\r\n") != std::string::npos;
    }
};

}  // namespace

// The close in the first step must save at once, to both lurven.ini and Files1.ini, yet leave the
// window shown. The text typed in the second step, after the close, must never reach the settings:
// this shows that no second save happens when the run ends and the window finally closes.
TEST_F(FormCloseDuringRun, SavesAtOnceRunsToTheEndThenClosesWithoutTheNotice) {
    events.steps = {
        [&] {
            controls(*form).Edit1->setText(QStringLiteral("typed during the run"));
            closeWindow();
            EXPECT_TRUE(settingsSay("FileRes=typed during the run"));
            EXPECT_TRUE(read("Files1.ini"));
            EXPECT_TRUE(form->isVisible()) << "the window stays until the run returns";
        },
        [&] {
            EXPECT_TRUE(form->isVisible());
            controls(*form).Edit1->setText(QStringLiteral("typed later"));
        },
    };
    click(controls(*form).BitBtn4);
    waitForRunEnd();

    EXPECT_EQ(read("r.txt"), fullReport());
    // A close that is waiting suppresses the done notice that a finished run would otherwise show.
    EXPECT_FALSE(boxes.events.join('|').contains(QStringLiteral("plain:Проснись! Готово ...")));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(settingsSay("FileRes=typed during the run")) << "no second save at the end";
}

// A second close during the same run saves again with the newer text. It still does not hide the
// window before the run ends.
TEST_F(FormCloseDuringRun, FurtherCloseRequestsOnlySaveAgain) {
    events.steps = {
        [&] { closeWindow(); },
        [&] {
            controls(*form).Edit1->setText(QStringLiteral("second"));
            closeWindow();
            EXPECT_TRUE(settingsSay("FileRes=second"));
            EXPECT_TRUE(form->isVisible());
        },
    };
    click(controls(*form).BitBtn4);
    waitForRunEnd();
    EXPECT_EQ(read("r.txt"), fullReport());
    EXPECT_FALSE(form->isVisible());
}

// The first step holds the run. The close that follows must not release it, so the window stays
// until the last step resumes, and the report is still complete.
TEST_F(FormCloseDuringRun, HeldRunKeepsTheWindowUntilResumed) {
    events.steps = {
        [&] { click(controls(*form).SBPauseResume); },
        [&] { closeWindow(); },
        [&] {
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(form->Paused()) << "a close does not release a held run";
        },
        [&] { click(controls(*form).SBPauseResume); },
    };
    click(controls(*form).BitBtn4);
    waitForRunEnd();
    EXPECT_EQ(events.waits, 3);
    EXPECT_EQ(read("r.txt"), fullReport());
    EXPECT_FALSE(form->isVisible());
}

// The watchdog accepts the box only if it ever finds it as the active modal widget. aboutShown
// staying false shows that the window closed the box by itself before any 50 ms check saw it.
TEST_F(FormCloseDuringRun, AboutBoxClosesByItselfOnceTheCloseIsGranted) {
    TAboutBox about;
    form->setAboutBox(&about);
    bool aboutShown = false;
    QTimer watchdog;
    watchdog.setInterval(50);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() == &about) {
            aboutShown = true;
            about.accept();
        }
    });
    watchdog.start();
    events.steps = {[&] { closeWindow(); }, [&] { click(controls(*form).SpeedButton1); }};
    click(controls(*form).BitBtn4);
    waitForRunEnd();
    EXPECT_FALSE(aboutShown);
    EXPECT_FALSE(about.isVisible());
    EXPECT_FALSE(form->isVisible());
}

// The window is rebuilt with a block size of 1, so it needs its own show and fields. Shortening
// b.bin to 20 bytes in the first step makes the run meet the end of that file while still reading.
TEST_F(FormCloseDuringRun, ErrorReportStillWaitsBeforeTheWindowCloses) {
    form.reset();
    FormSetup s = setup();
    s.compare.blockSize = 1;  // read byte by byte, so a shortened input shows at once
    form = std::make_unique<TForm1>(s);
    form->show();
    fields(path("a.bin"), path("b.bin"), path("r.txt"));
    bool visibleAtReport = false;
    // Records whether the window is still visible at the moment the report box is up. The test
    // wants it visible: the close waits for that box.
    boxes.whileShown = [&](const QString& event) {
        if (event.startsWith(QStringLiteral("report:"))) visibleAtReport = form->isVisible();
    };
    events.steps = {[&] {
        closeWindow();
        write("b.bin", input2().substr(0, 20));
    }};
    click(controls(*form).BitBtn4);
    waitForRunEnd();
    // The read error is the only box, so no done notice follows it.
    EXPECT_EQ(boxes.events, QStringList({QStringLiteral("report:Read beyond end of file.")}));
    EXPECT_TRUE(visibleAtReport);
    EXPECT_FALSE(form->isVisible());
}

// With no run going, a close saves the settings and hides the window at once. File1 holds the
// a.bin path set in SetUp.
TEST_F(FormCloseDuringRun, CloseWhenIdleSavesAndCloses) {
    closeWindow();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(settingsSay("File1=" + path("a.bin")));
}

// The program asked to end by a signal: the window closes as by its close
// button, but a run does not go on to its end: it ends as by the abort
// button (the report closed with its rule line, no notice), also when held.
struct EndCase {
    const char* name;
    bool held;  // the run is paused when the request comes
};

class FormEndRequested : public FormCloseDuringRun,
                         public ::testing::WithParamInterface<EndCase> {};

// The first step types into the result field and, in the held case, pauses; the second asks the
// window to end. The report must be shorter than the full one, yet end in the rule line plus CRLF,
// as an aborted run closes it. The typed text must still be saved.
TEST_P(FormEndRequested, DuringARunEndsItAsAnAbortSavesAndCloses) {
    events.steps = {[&] {
                        controls(*form).Edit1->setText(QStringLiteral("typed during the run"));
                        if (GetParam().held) click(controls(*form).SBPauseResume);
                    },
                    [&] { form->EndRequested(); }};
    click(controls(*form).BitBtn4);
    waitForRunEnd();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(settingsSay("FileRes=typed during the run"));
    const std::optional<std::string> report = read("r.txt");
    ASSERT_TRUE(report);
    EXPECT_LT(report->size(), fullReport().size()) << "the run did not go on to its end";
    const std::string closing = rule() + "\r\n";
    EXPECT_EQ(report->substr(report->size() - closing.size()), closing);
    EXPECT_FALSE(boxes.events.join('|').contains(QStringLiteral("plain:Проснись! Готово ...")));
}

INSTANTIATE_TEST_SUITE_P(FormClose, FormEndRequested,
                         ::testing::Values(EndCase{"Running", false}, EndCase{"Held", true}),
                         kvirlon::test::RowName());

// SpeedButton1 shows the about box modally, so the click returns only once the box closes. The
// zero-delay timer therefore runs inside the box's loop: it types, then requests the end. That
// request must close the box, hide the window and save the typed text.
TEST_F(FormCloseDuringRun, EndRequestedWhenIdleClosesAnOpenBoxAndSaves) {
    TAboutBox about;
    form->setAboutBox(&about);
    QTimer::singleShot(0, [&] {
        controls(*form).Edit1->setText(QStringLiteral("typed before the signal"));
        form->EndRequested();
    });
    click(controls(*form).SpeedButton1);  // returns once the box is closed
    EXPECT_FALSE(about.isVisible());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(settingsSay("FileRes=typed before the signal"));
}
