// Comparison runs started, paused, resumed, aborted, cleared and re-optioned
// through the window's controls, and the window's states around them.
#include "formcontrols.h"
#include "sanitizers.h"
#if KVIRLON_ASAN
#include <sanitizer/lsan_interface.h>
#endif
#include "formfixture.h"
#include "reportlines.h"
#include "taboutbox.h"
#include "testapp.h"

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <functional>

using namespace reportlines;

namespace {

const QString kDone = QStringLiteral("plain:Проснись! Готово ...");
// The done notice of a whole run over the two inputs, whose every byte differs.
const QString kDoneAllDiffer = kDone + QStringLiteral("\nРазличаются 60 байт из 60.");

// What the user can see of a run's controls, and the Paused flag.
struct Look {
    bool compareEnabled;
    bool pauseVisible;
    bool exitVisible;
    bool paused;
    bool playGlyph;  // SBPauseResume shows the triangle (else the two bars)
    bool animationVisible;
    bool animationActive;
    friend bool operator==(const Look&, const Look&) = default;
};

std::ostream& operator<<(std::ostream& os, const Look& l) {
    return os << "{compare " << l.compareEnabled << ", pause " << l.pauseVisible << ", exit "
              << l.exitVisible << ", Paused " << l.paused << ", play glyph " << l.playGlyph
              << ", animation " << l.animationVisible << "/" << l.animationActive << "}";
}

Look look(const TForm1& f) {
    return {controls(f).BitBtn4->isEnabled(),
            controls(f).SBPauseResume->isVisible(),
            controls(f).SB_Exit->isVisible(),
            f.Paused(),
            controls(f).SBPauseResume->glyph() == controls(f).SB_99Play->glyph(),
            controls(f).Animate1->isVisible(),
            controls(f).Animate1->active()};
}

constexpr Look kIdle{true, false, false, true, false, false, false};
constexpr Look kGoing{false, true, true, false, false, true, true};
constexpr Look kHeld{false, true, true, true, true, true, false};

class FormRun : public FormFixture {
protected:
    void SetUp() override {
        write("a.bin", input1());
        write("b.bin", input2());
        open();
        fields("  " + path("a.bin") + " ", path("b.bin"), " " + path("r.txt") + "  ");
    }
    void compare() {
        click(controls(*form).BitBtn4);
        waitForRunEnd();
    }
};

}  // namespace

TEST_F(FormRun, CompletedRunWritesTheReportAndThePaneAndAnnouncesTheEnd) {
    EXPECT_EQ(look(*form), kIdle);
    events.steps = {[&] { EXPECT_EQ(look(*form), kGoing); }};
    compare();

    EXPECT_EQ(read("r.txt"), file({{dos(header())}, {rule()}, dos(diffs(0, kLength)), {rule()}}));
    EXPECT_EQ(paneLines(), pane({{header()}, {rule()}, diffs(0, kLength), {rule()}}));
    EXPECT_EQ(boxes.events, QStringList({QStringLiteral("beep"), kDoneAllDiffer}));
    EXPECT_EQ(look(*form), kIdle);
    EXPECT_TRUE(form->StopRequested());
    EXPECT_TRUE(controls(*form).Gauge1->isVisible());
    EXPECT_EQ(controls(*form).Gauge1->progress(), 100);
    EXPECT_EQ(form->Paths.file1, path("a.bin"));
    EXPECT_EQ(form->Paths.report, path("r.txt"));
    EXPECT_EQ(events.pumps, 10);
}

TEST_F(FormRun, PauseAndResumeMoveBetweenGoingAndHeld) {
    events.steps = {
        [&] {
            EXPECT_EQ(look(*form), kGoing);
            click(controls(*form).SBPauseResume);
        },
        [&] {
            EXPECT_EQ(look(*form), kHeld);
            EXPECT_EQ(controls(*form).Animate1->currentFrame(), 0);
            click(controls(*form).SBPauseResume);
        },
        [&] { EXPECT_EQ(look(*form), kGoing); },
    };
    const Glyph play = controls(*form).SB_99Play->glyph();
    const Glyph pause = controls(*form).SB_99Pause->glyph();
    compare();

    EXPECT_EQ(events.waits, 1);
    EXPECT_EQ(look(*form), kIdle);
    EXPECT_EQ(controls(*form).SBPauseResume->glyph(), pause);
    EXPECT_EQ(controls(*form).SB_99Play->glyph(), play) << "the glyphs are copied, not moved";
    EXPECT_FALSE(controls(*form).SB_99Play->isVisible());
    EXPECT_FALSE(controls(*form).SB_99Pause->isVisible());
    EXPECT_EQ(read("r.txt"), file({{dos(header())}, {rule()}, dos(diffs(0, kLength)), {rule()}}));
    EXPECT_EQ(boxes.events, QStringList({QStringLiteral("beep"), kDoneAllDiffer}));
}

TEST_F(FormRun, AbortWhileHeldTakesEffectAtResumeWithoutNotice) {
    events.steps = {
        [&] { click(controls(*form).SBPauseResume); },
        [&] { click(controls(*form).SB_Exit); },
        [&] {
            EXPECT_EQ(look(*form), kHeld) << "an abort leaves a held run held";
            EXPECT_TRUE(form->StopRequested());
            click(controls(*form).SBPauseResume);
        },
    };
    compare();

    EXPECT_EQ(events.pumps, 1);
    EXPECT_EQ(events.waits, 2);
    EXPECT_EQ(read("r.txt"), file({{dos(header())}, {rule()}, dos(diffs(0, 6)), {rule()}}));
    EXPECT_TRUE(boxes.events.isEmpty()) << boxes.events.join('|').toStdString();
    EXPECT_EQ(look(*form), kIdle);
    // The gauge stays where the run stopped, and the status line says where.
    EXPECT_EQ(controls(*form).Gauge1->progress(), 8);
    EXPECT_EQ(controls(*form).Label14->text(),
              QStringLiteral("Сравнение прервано после 6 байт из 60: отчёт неполный."));
}

TEST_F(FormRun, AbortWhileGoingEndsAfterTheCheckpoint) {
    events.steps = {[] {}, [&] { click(controls(*form).SB_Exit); }};
    compare();
    EXPECT_EQ(read("r.txt"), file({{dos(header())}, {rule()}, dos(diffs(0, 12)), {rule()}}));
    EXPECT_TRUE(boxes.events.isEmpty());
}

TEST_F(FormRun, ClearDuringTheRunReheadsThePaneAndLaterLinesFollow) {
    events.steps = {[&] { click(controls(*form).SB_Clear); }};
    compare();
    EXPECT_EQ(paneLines(), pane({{header()}, {rule()}, diffs(6, kLength), {rule()}}));
    EXPECT_EQ(read("r.txt"), file({{dos(header())}, {rule()}, dos(diffs(0, kLength)), {rule()}}));
}

TEST_F(FormRun, OptionsChangedDuringTheRunCountFromTheNextLine) {
    kvirlon::Representations noHex;
    noHex.hex = false;
    events.steps = {
        [&] {
            click(controls(*form).CheckBox6);  // no more 866 in the file
            click(controls(*form).CheckBox2);  // no more HEX
            click(controls(*form).CheckBox5);  // pane off: emptied
        },
        [&] {
            EXPECT_EQ(controls(*form).Memo1->lineCount(), 0);
            EXPECT_FALSE(controls(*form).GroupBox3->isVisible());
            click(controls(*form).CheckBox5);  // pane on again
        },
    };
    compare();

    EXPECT_EQ(
        read("r.txt"),
        file({{dos(header())}, {rule()}, dos(diffs(0, 6)), diffs(6, kLength, noHex), {rule()}}));
    EXPECT_EQ(paneLines(), pane({diffs(12, kLength, noHex), {rule()}}));
}

TEST_F(FormRun, FailedCheckShowsTheErrorBoxAndEndsIdle) {
    controls(*form).ComboBox2->setEditText(QStringLiteral("   "));
    compare();
    EXPECT_EQ(boxes.events, QStringList({QStringLiteral("beep"),
                                         QStringLiteral("error:Бестолочь! Файл N 2 НЕ задан !")}));
    EXPECT_EQ(look(*form), kIdle);
    EXPECT_FALSE(read("r.txt"));
    EXPECT_EQ(controls(*form).Gauge1->progress(), 0);
}

TEST_F(FormRun, IoErrorIsReportedAfterTheControlsAreRestored) {
    controls(*form).Edit1->setText(QString::fromStdString(path("missing/r.txt")));
    std::optional<Look> atReport;
    boxes.whileShown = [&](const QString&) { atReport = look(*form); };
    compare();
    EXPECT_EQ(boxes.events, QStringList({QStringLiteral("report:File not found.")}));
    ASSERT_TRUE(atReport);
    EXPECT_EQ(*atReport, kIdle);
    EXPECT_TRUE(form->StopRequested());
}

// An I/O failure of a real run reaches the error report in the words of the
// run-time library the window is modelled on.
struct IoReportCase {
    const char* name;
    // The report's path, given the fixture's folder (with its final slash).
    std::function<std::string(const std::string&)> report;
    const char* text;
};

class FormIoReport : public FormRun, public ::testing::WithParamInterface<IoReportCase> {};

TEST_P(FormIoReport, WordsTheFailureAsTheRunTimeLibraryDid) {
    controls(*form).Edit1->setText(QString::fromStdString(GetParam().report(folder())));
    compare();
    EXPECT_EQ(boxes.events, QStringList({QStringLiteral("report:") + GetParam().text}));
    EXPECT_EQ(read("a.bin"), input1());
    EXPECT_EQ(read("b.bin"), input2());
}

INSTANTIATE_TEST_SUITE_P(
    Io, FormIoReport,
    ::testing::Values(IoReportCase{"ReportIsAFolder", [](const std::string& d) { return d; },
                                   "File access denied."},
                      IoReportCase{"DiskFull",
                                   [](const std::string&) { return std::string("/dev/full"); },
                                   "Disk full.\nОтчёт /dev/full неполный: запись прервалась."},
                      IoReportCase{"ReportIsFile1",
                                   [](const std::string& d) { return d + "a.bin"; },
                                   "I/O error 32."},
                      IoReportCase{"ReportIsALinkToFile2",
                                   [](const std::string& d) {
                                       std::filesystem::create_symlink(d + "b.bin", d + "link");
                                       return d + "link";
                                   },
                                   "I/O error 32."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormRun, NonStandardExceptionDuringTheRunIsReportedAfterTheControlsAreRestored) {
    struct NotAStdException {};
    events.steps = {[] { throw NotAStdException{}; }};
    appBoxes().events.clear();
    std::optional<Look> atReport;
    // The application object's guard shows it, not the window's own boxes.
    appBoxes().whileShown = [&](const QString&) { atReport = look(*form); };
    {
#if KVIRLON_ASAN
        // Qt does not free the input event that the exception unwinds through.
        __lsan::ScopedDisabler eventLeftByTheUnwinding;
#endif
        compare();
    }
    appBoxes().whileShown = nullptr;
    EXPECT_TRUE(boxes.events.isEmpty());
    EXPECT_EQ(appBoxes().events, QStringList({QStringLiteral("report:Unknown error.")}));
    ASSERT_TRUE(atReport);
    EXPECT_EQ(*atReport, kIdle);
    EXPECT_TRUE(form->StopRequested());
}

TEST_F(FormRun, CompareIsDisabledDuringARunSoNoSecondRunStarts) {
    events.steps = {[&] { click(controls(*form).BitBtn4); }};
    compare();
    EXPECT_EQ(boxes.events, QStringList({QStringLiteral("beep"), kDoneAllDiffer}));
    EXPECT_EQ(read("r.txt"), file({{dos(header())}, {rule()}, dos(diffs(0, kLength)), {rule()}}));
}

// ---- the keyboard ----

namespace {

// The control holding the keyboard focus, by name.
QString focused() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

// A key as the user presses it on whatever has the focus; a shortcut's
// button clicks once its pressed look has shown: the events are handled
// until no button of the window is down any more.
void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* window = QApplication::focusWidget()->window();
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    const auto anyDown = [window] {
        for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->isDown()) return true;
        return false;
    };
    while (anyDown()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

// Started with Space on «Сравнить», held with Pause, resumed with Pause,
// aborted with Escape: the focus waits on the pause button, Tab reaches the
// abort button, and after the run the focus is back on «Сравнить».
TEST_F(FormRun, KeyboardAloneStartsPausesResumesAndAbortsARun) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    controls(*form).BitBtn4->setFocus(Qt::TabFocusReason);
    QStringList seen;
    events.steps = {
        [&] {
            seen << focused();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << focused();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << focused();  // «Сравнить» is disabled: passed over
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            press(Qt::Key_Pause);
        },
        [&] {
            EXPECT_EQ(look(*form), kHeld);
            press(Qt::Key_Pause);
        },
        [&] {
            EXPECT_EQ(look(*form), kGoing);
            press(Qt::Key_Escape);
        },
    };
    QTest::keyClick(controls(*form).BitBtn4, Qt::Key_Space);
    waitForRunEnd();

    EXPECT_EQ(seen, QStringList({"SBPauseResume", "SB_Exit", "SB_Clear"}));
    EXPECT_EQ(events.waits, 1);
    EXPECT_EQ(read("r.txt"), file({{dos(header())}, {rule()}, dos(diffs(0, 12)), {rule()}}));
    EXPECT_TRUE(boxes.events.isEmpty()) << boxes.events.join('|').toStdString();
    EXPECT_EQ(look(*form), kIdle);
    EXPECT_EQ(focused(), QStringLiteral("BitBtn4"));
}

// After Enter on «Сравнить» the focus is back on it, so a following Space
// presses it again rather than unticking the pane's option.
TEST_F(FormRun, FocusIsBackOnCompareAfterARunAndAFailedCheck) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    controls(*form).BitBtn4->setFocus(Qt::TabFocusReason);
    QTest::keyClick(controls(*form).BitBtn4, Qt::Key_Enter, Qt::KeypadModifier);
    waitForRunEnd();
    EXPECT_EQ(boxes.events, QStringList({QStringLiteral("beep"), kDoneAllDiffer}));
    EXPECT_EQ(focused(), QStringLiteral("BitBtn4"));

    fields("", path("b.bin"), path("r.txt"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    waitForRunEnd();
    ASSERT_EQ(boxes.events.size(), 4);
    EXPECT_TRUE(boxes.events.last().startsWith(QStringLiteral("error:")));
    EXPECT_EQ(focused(), QStringLiteral("BitBtn4"));
    EXPECT_TRUE(controls(*form).CheckBox5->isChecked());
}

// Outside a run Escape and Pause do nothing; Ctrl+L clears the pane and F1
// shows the About box whenever they are shown.
TEST_F(FormRun, ClearAndAboutHaveShortcutsRunKeysActOnlyInARun) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    controls(*form).Edit1->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Escape);
    press(Qt::Key_Pause);
    EXPECT_EQ(look(*form), kIdle);
    EXPECT_FALSE(form->StopRequested());
    EXPECT_EQ(controls(*form).Memo1->lineCount(), 0);

    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(paneLines(), pane({{header()}, {rule()}}));
    EXPECT_TRUE(controls(*form).Edit1->hasFocus()) << "a shortcut leaves the focus alone";

    TAboutBox about;
    form->setAboutBox(&about);
    // The box is closed once it is the modal window, whenever that is.
    bool shown = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &about) return;
        shown = true;
        about.reject();
    });
    watch.start();
    press(Qt::Key_F1);
    EXPECT_TRUE(shown);
}

// ---- the window's words for a run's failed checks ----

namespace {

// The folder of a test's files, ending in "/".
using Folder = std::string;

struct CheckCase {
    const char* name;
    // Changes the fields (which name a.bin, b.bin and r.txt) or the files.
    std::function<void(TForm1&, const Folder&)> setup;
    std::function<QString(const Folder&)> message;
    bool zeroLength;
    friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

class FormCheck : public FormRun, public ::testing::WithParamInterface<CheckCase> {};

QString openFailed(const char* which, const std::string& path) {
    return QString::fromUtf8(which) + QLatin1Char('"') + QString::fromStdString(path) +
           QStringLiteral("\" НЕ найден, возможно скрыт, только для чтения или системный !");
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void truncateFile(const std::string& path) {
    std::ofstream(path, std::ios::binary | std::ios::trunc);
}

}  // namespace

TEST_P(FormCheck, ErrorSoundAndBoxWithTheWindowsText) {
    const CheckCase& c = GetParam();
    write("r.txt", "kept");
    // r.txt is no report: the question comes first and is answered yes; a
    // failed check leaves the file as it was all the same.
    boxes.answer = true;
    c.setup(*form, folder());
    compare();

    QStringList expected;
    if (!controls(*form).Edit1->text().trimmed().isEmpty())
        expected << QStringLiteral("question:Файл \"") + QString::fromStdString(path("r.txt")) +
                        QStringLiteral(
                            "\" уже существует и не похож на отчёт этой программы. "
                            "Заменить его?");
    expected << QStringLiteral("beep") << QStringLiteral("error:") + c.message(folder());
    if (c.zeroLength) expected << QStringLiteral("beep") << kDone;
    EXPECT_EQ(boxes.events, expected);
    EXPECT_EQ(read("r.txt"), "kept");
    EXPECT_EQ(look(*form), kIdle);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, FormCheck,
    ::testing::Values(
        CheckCase{"File1Blank",
                  [](TForm1& f, const Folder&) { controls(f).ComboBox1->setEditText("  "); },
                  [](const Folder&) { return text("Бестолочь! Файл N 1 НЕ задан !"); }, false},
        CheckCase{"File2Empty",
                  [](TForm1& f, const Folder&) { controls(f).ComboBox2->setEditText(""); },
                  [](const Folder&) { return text("Бестолочь! Файл N 2 НЕ задан !"); }, false},
        CheckCase{
            "ResultBlank", [](TForm1& f, const Folder&) { controls(f).Edit1->setText(" "); },
            [](const Folder&) { return text("Бестолочь! Текстовый Файл (результат) НЕ задан !"); },
            false},
        CheckCase{"File1MissingQuotedWithoutItsBlanks",
                  [](TForm1& f, const Folder& d) {
                      controls(f).ComboBox1->setEditText(
                          QString::fromStdString(" " + d + "nope  "));
                  },
                  [](const Folder& d) { return openFailed("Файл N 1 : ", d + "nope"); }, false},
        CheckCase{"File2IsAFolder",
                  [](TForm1& f, const Folder& d) {
                      controls(f).ComboBox2->setEditText(QString::fromStdString(d));
                  },
                  [](const Folder& d) { return openFailed("Файл N 2 : ", d); }, false},
        CheckCase{"File1ZeroLength", [](TForm1&, const Folder& d) { truncateFile(d + "a.bin"); },
                  [](const Folder&) { return text("Один из файлов - НУЛЕВОЙ длины !"); }, true},
        CheckCase{"File2ZeroLength", [](TForm1&, const Folder& d) { truncateFile(d + "b.bin"); },
                  [](const Folder&) { return text("Один из файлов - НУЛЕВОЙ длины !"); }, true}),
    [](const auto& info) { return std::string(info.param.name); });
