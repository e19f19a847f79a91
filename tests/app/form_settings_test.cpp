// Settings and histories through the window: first start, a hand-written
// Windows profile file, a round trip, the history limit, and the failures.
#include "atomicreplace.h"
#include "cp1251.h"
#include "formcontrols.h"
#include "formfixture.h"
#include "ordinaryuser.h"
#include "rowname.h"

#include <QThreadPool>

#include <sys/stat.h>

#include <cerrno>

#include <filesystem>
#include <sstream>

namespace {

// Converts a UTF-8 literal into the bytes `kvirlon::Cp1251::fromUtf8` produces, so tests can write
// 1251 files or look for 1251 bytes in a saved file. A failed conversion fails the test through
// EXPECT_TRUE but still returns whatever `out` then holds.
std::string in1251(const char* utf8) {
    std::string out;
    EXPECT_TRUE(kvirlon::Cp1251::fromUtf8(utf8, out));
    return out;
}

// Item texts in list order, index 0 first, so a whole history can be compared in one expectation.
QStringList itemsOf(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items;
}

// CRLF-ended lines numbered from 0: `lines(2, "item")` gives "item0\r\nitem1\r\n", the layout a
// history file is expected to have after a save.
std::string lines(int count, const char* prefix) {
    std::string out;
    for (int i = 0; i < count; ++i) out += prefix + std::to_string(i) + "\r\n";
    return out;
}

// The six tick states plus whether CheckBox6 can be used; the defaulted operator== compares field
// by field.
struct Checks {
    bool c1, c2, c3, c4, c5, c6, c6Enabled;
    friend bool operator==(const Checks&, const Checks&) = default;
};

// Prints the six flags as digits run together, then the enabled flag, e.g. "011111 enabled 0". The
// load-failure test streams a Checks into its expected text and into the text it saw, so both
// sides use this same format.
std::ostream& operator<<(std::ostream& os, const Checks& c) {
    return os << c.c1 << c.c2 << c.c3 << c.c4 << c.c5 << c.c6 << " enabled " << c.c6Enabled;
}

// Reads the controls at the moment of the call; a later click is not reflected.
Checks checks(const TForm1& f) {
    return {controls(f).CheckBox1->isChecked(), controls(f).CheckBox2->isChecked(),
            controls(f).CheckBox3->isChecked(), controls(f).CheckBox4->isChecked(),
            controls(f).CheckBox5->isChecked(), controls(f).CheckBox6->isChecked(),
            controls(f).CheckBox6->isEnabled()};
}

using FormSettings = FormFixture;

}  // namespace

TEST_F(FormSettings, FirstStartShowsDefaultsAndTheFirstCloseWritesAllThreeFiles) {
    open();
    EXPECT_TRUE(controls(*form).ComboBox1->currentText().isEmpty());
    EXPECT_TRUE(controls(*form).ComboBox2->currentText().isEmpty());
    EXPECT_TRUE(controls(*form).Edit1->text().isEmpty());
    EXPECT_EQ(controls(*form).ComboBox1->count(), 0);
    // With no lurven.ini, all six ticks start checked and CheckBox6 is enabled.
    EXPECT_EQ(checks(*form), (Checks{true, true, true, true, true, true, true}));
    // Missing files are no error: no box of any kind appears at the first start.
    EXPECT_TRUE(boxes.events.isEmpty());
    // `read` gives nullopt when the file cannot be opened, so this proves the file does not exist
    // yet.
    EXPECT_FALSE(read("lurven.ini")) << "nothing is saved before the close";

    closeWindow();
    // The profile has CRLF line ends and the sections FILES, ANY and ANY1 in this order, with
    // every key written even when its value is empty. Both history files are created, empty.
    EXPECT_EQ(read("lurven.ini"),
              "[FILES]\r\nFile1=\r\nFile2=\r\nFileRes=\r\n"
              "[ANY]\r\nYesASCII=1\r\nYesHEX=1\r\nYesDEC=1\r\nYesBIN=1\r\n"
              "[ANY1]\r\nYesDISP=1\r\nYesWINCyr=1\r\n");
    EXPECT_EQ(read("Files1.ini"), "");
    EXPECT_EQ(read("Files2.ini"), "");
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FormSettings, ReadsAHandWrittenWindowsProfileAndHistories) {
    // The profile mixes letter case in section and key names, puts blanks around '=', has a
    // comment line, blank lines and a quoted value; the load must accept all of these.
    write("lurven.ini",
          "; written by hand\r\n"
          "\r\n"
          "[files]\r\n"
          "File1 = " +
              in1251("/дом/Отчёты/a.bin") +
              "\r\n"
              "file2=/data/b.bin\r\n"
              "FileRes=\"  /data/report.txt \"\r\n"
              "\r\n"
              "[ANY]\r\n"
              "YesASCII=0\r\n"
              "YesHEX = 2\r\n"
              "YesDEC=word\r\n"
              "YesBIN=-1\r\n"
              "[Any1]\r\n"
              "yesdisp=0\r\n"
              "YesWINCyr=1\r\n");
    // Files1.ini ends lines with CRLF, a bare CR and a bare LF, and its last line has no end. Each
    // counts as a line end, the empty line in between becomes an empty item, and the 1251 bytes
    // are decoded.
    write("Files1.ini", "first\r\n\r\n" + in1251("третий") + "\rfourth\nfifth");
    // The explicit length 20 keeps the NUL and the text after it. "only\r\n" is 6 bytes, the NUL
    // 1, "after a NUL" 11 and the final CRLF 2. Built from the literal alone, the string would
    // stop at the NUL.
    write("Files2.ini", std::string("only\r\n\0after a NUL\r\n", 20));
    open();

    EXPECT_EQ(controls(*form).ComboBox1->currentText(), QStringLiteral("/дом/Отчёты/a.bin"));
    EXPECT_EQ(controls(*form).ComboBox2->currentText(), QStringLiteral("/data/b.bin"));
    // The quotes around FileRes are taken off, but the blanks inside them are kept.
    EXPECT_EQ(controls(*form).Edit1->text(), QStringLiteral("  /data/report.txt "));
    EXPECT_EQ(itemsOf(*controls(*form).ComboBox1),
              QStringList({QStringLiteral("first"), QString(), QStringLiteral("третий"),
                           QStringLiteral("fourth"), QStringLiteral("fifth")}));
    // A list with a NUL is no list: not read in part, but reported and kept.
    EXPECT_EQ(itemsOf(*controls(*form).ComboBox2), QStringList());
    // YesASCII=0 and yesdisp=0 clear the first and fifth ticks. YesHEX=2, YesDEC=word and
    // YesBIN=-1 still show checked. YesWINCyr=1 checks the sixth, which is disabled here while the
    // fifth is off.
    EXPECT_EQ(checks(*form), (Checks{false, true, true, true, false, true, false}));
    // With yesdisp=0, GroupBox3 and SB_Clear are expected hidden as well.
    EXPECT_FALSE(controls(*form).GroupBox3->isVisible());
    EXPECT_FALSE(controls(*form).SB_Clear->isVisible());
    // The odd values in lurven.ini raise no box; only the history file with a NUL is reported, by
    // its full path.
    EXPECT_EQ(boxes.events,
              QStringList({QStringLiteral("report:Stream read error: ") +
                           QString::fromStdString(path("Files2.ini")) +
                           QStringLiteral(" (в файле двоичные данные или не распознать его "
                                          "кодировку).\nФайл останется без изменений.")}));
}

TEST_F(FormSettings, WhatTheWindowShowsComesBackAtTheNextStart) {
    open();
    const QString cjk = QStringLiteral("/data/数据/a.bin");
    const QString cyrillic = QStringLiteral("/дом/отчёт.txt");
    // Each pick in BitBtn1's dialog goes into ComboBox1 and its history. After the restart the
    // newest pick is first and is the current text.
    dialog = [&](QFileDialog&) { return std::optional<QString>(QStringLiteral("/picked/one")); };
    click(controls(*form).BitBtn1);
    dialog = [&](QFileDialog&) { return std::optional<QString>(cjk); };
    click(controls(*form).BitBtn1);
    // The blanks around this path must survive the save and the load, as the check after the
    // restart shows.
    controls(*form).ComboBox2->setEditText(QStringLiteral(" /x/b.bin "));
    controls(*form).Edit1->setText(cyrillic);
    // Both clicks turn a default-checked box off, hence the ticks {true, true, false, true, true,
    // false, true} after the restart.
    click(controls(*form).CheckBox3);
    click(controls(*form).CheckBox6);
    closeWindow();

    const auto ini = read("lurven.ini");
    ASSERT_TRUE(ini);
    // Only the Cyrillic path is checked byte for byte. The CJK path, which 1251 cannot hold, must
    // still come back unchanged after the restart.
    EXPECT_NE(ini->find("FileRes=" + in1251("/дом/отчёт.txt") + "\r\n"), std::string::npos)
        << "texts that 1251 holds are stored as 1251";

    // Destroying the first window before the second open leaves the files as the only link between
    // the two starts.
    form.reset();
    open();
    EXPECT_EQ(controls(*form).ComboBox1->currentText(), cjk);
    EXPECT_EQ(itemsOf(*controls(*form).ComboBox1),
              QStringList({cjk, QStringLiteral("/picked/one")}));
    EXPECT_EQ(controls(*form).ComboBox2->currentText(), QStringLiteral(" /x/b.bin "));
    EXPECT_EQ(controls(*form).Edit1->text(), cyrillic);
    EXPECT_EQ(checks(*form), (Checks{true, true, false, true, true, false, true}));
}

TEST_F(FormSettings, CloseCutsTheHistoryTo50InTheFileAndInTheWindow) {
    // 51 lines, one more than the limit of 50 that the close keeps.
    write("Files1.ini", lines(51, "item"));
    open();
    ASSERT_EQ(controls(*form).ComboBox1->count(), 51);
    // The last item, item50, is selected and then typed over. The cut still keeps item0 to item49
    // and leaves the typed text in the field.
    controls(*form).ComboBox1->setCurrentIndex(50);
    controls(*form).ComboBox1->setEditText(QStringLiteral("typed"));
    closeWindow();
    // The typed text does not enter the saved history: the file holds exactly item0 to item49.
    EXPECT_EQ(read("Files1.ini"), lines(50, "item"));
    // The list in the window is cut as well, not only the file.
    EXPECT_EQ(controls(*form).ComboBox1->count(), 50);
    EXPECT_EQ(controls(*form).ComboBox1->currentText(), QStringLiteral("typed"));
}

TEST_F(FormSettings, SessionEndSavesToo) {
    open();
    controls(*form).Edit1->setText(QStringLiteral("/r.txt"));
    // SessionEnding writes the settings just as the close does.
    form->SessionEnding();
    const auto ini = read("lurven.ini");
    ASSERT_TRUE(ini);
    EXPECT_NE(ini->find("FileRes=/r.txt\r\n"), std::string::npos);
}

// ---- failures while loading ----

struct LoadFailure {
    const char* name;
    const char* unreadable;  // the history file that cannot be opened
    // Items loaded afterwards. The unreadable list gives 0, while the other list loads normally: 2
    // lines from Files1.ini or 1 from Files2.ini.
    int items1;              // items of ComboBox1 afterwards
    int items2;              // items of ComboBox2 afterwards
    // Lets gtest name a row by `name` instead of dumping its bytes.
    friend void PrintTo(const LoadFailure& c, std::ostream* os) { *os << c.name; }
};

class FormLoadFailure : public FormFixture, public ::testing::WithParamInterface<LoadFailure> {};

// The box names the file and the cause and says that the file is kept; the
// other steps still load, the screen notice and the ticker still come, and
// the close leaves the file exactly as it was.
TEST_P(FormLoadFailure, ReportsLoadsTheRestRunsTheStartAndKeepsTheFile) {
    write("Files1.ini", "a\r\nb\r\n");
    write("Files2.ini", "c\r\n");
    write("lurven.ini", "[FILES]\r\nFile1=/x\r\n[ANY]\r\nYesASCII=0\r\n");
    // Mode 0 removes every permission. Only a non-root process then fails to open the file, which
    // is why the run below is made as the ordinary user.
    ASSERT_EQ(::chmod(path(GetParam().unreadable).c_str(), 0), 0);
    // 640 x 480 is smaller than the 800 x 600 that the start's notice names, so that notice box
    // follows the report.
    screen = QSize(640, 480);
    kvirlon::test::giveToOrdinaryUser(tmp.path().toStdString());
    // Painting hands work to Qt's thread pool, whose threads a forked child
    // would not have: let them end here, so that the child starts its own.
    QThreadPool::globalInstance()->waitForDone();

    // What the window shows after its start and, a moment later, in the
    // status line; then the window is closed.
    const auto run = kvirlon::test::asOrdinaryUser([&] {
        // Everything in this lambda runs in the child process; only the returned text reaches the
        // parent.
        open();
        std::ostringstream seen;
        seen << "boxes: " << boxes.events.join(" / ").toStdString() << "\n"
             << "visible: " << form->isVisible() << "\n"
             << "items: " << controls(*form).ComboBox1->count() << " and "
             << controls(*form).ComboBox2->count() << "\n"
             << "field 1: '" << controls(*form).ComboBox1->currentText().toStdString() << "'\n"
             << "ticks: " << checks(*form) << "\n"
             << "ticker started: " << form->Timer1->isActive() << "\n";
        // 700 ms gives Timer1 time to put text into Label14. That text changes over time, so it is
        // only checked for being non-empty.
        QTest::qWait(700);
        seen << "status line: '" << controls(*form).Label14->text().toStdString() << "'\n";
        closeWindow();
        return seen.str();
    });

    std::ostringstream expected;
    // The expected order of boxes is the load report, then a beep, then the screen notice.
    expected << "boxes: report:Cannot open file " << path(GetParam().unreadable)
             << " (нет доступа).\nФайл останется без изменений. / beep / plain:"
             << "Внимание! Эта программа ориентирована на работу при разрешении экрана 800x600 "
                "точек.\n"
             << "visible: 1\n"
             << "items: " << GetParam().items1 << " and " << GetParam().items2 << "\n"
             << "field 1: '/x'\n"
             << "ticks: " << Checks{false, true, true, true, true, true, false} << "\n"
             << "ticker started: 1\n";
    // A non-zero euid proves that the child really ran as non-root; as root the chmod 0 would not
    // have stopped the open.
    EXPECT_NE(run.euid, 0u);
    // Drops the status-line part before the exact comparison, because its text is not fixed.
    const std::string seen = run.result.substr(0, run.result.find("status line: "));
    EXPECT_EQ(seen, expected.str());
    EXPECT_EQ(run.result.find("status line: ''"), std::string::npos) << "the ticker moves";
    // The unreadable file is compared byte for byte with what was written at the start.
    EXPECT_EQ(read(GetParam().unreadable), GetParam().unreadable == std::string("Files1.ini")
                                               ? std::optional<std::string>("a\r\nb\r\n")
                                               : std::optional<std::string>("c\r\n"))
        << "the file that could not be read is left as it was";

    // The close wrote back what was read.
    const auto ini = read("lurven.ini");
    ASSERT_TRUE(ini);
    // The values read from lurven.ini at the start are saved back unchanged at the close.
    EXPECT_NE(ini->find("File1=/x\r\n"), std::string::npos) << *ini;
    EXPECT_NE(ini->find("YesASCII=0\r\n"), std::string::npos) << *ini;
}

// Files1 unreadable gives 0 and 1 items; Files2 unreadable gives 2 and 0.
INSTANTIATE_TEST_SUITE_P(FormSettings, FormLoadFailure,
                         ::testing::Values(LoadFailure{"Files1", "Files1.ini", 0, 1},
                                           LoadFailure{"Files2", "Files2.ini", 2, 0}),
                         kvirlon::test::RowName());

// ---- failures while saving ----

TEST_F(FormSettings, SettingsFolderGoneIsMadeAgainAtTheClose) {
    open();
    controls(*form).Edit1->setText(QStringLiteral("/r.txt"));
    // Deletes the whole settings folder while the window is open. The close has to create it again
    // and write there without showing a box.
    ASSERT_TRUE(tmp.remove());
    closeWindow();
    EXPECT_TRUE(boxes.events.isEmpty()) << boxes.events.join(" / ").toStdString();
    const auto ini = read("lurven.ini");
    ASSERT_TRUE(ini);
    EXPECT_NE(ini->find("FileRes=/r.txt\r\n"), std::string::npos);
    EXPECT_FALSE(form->isVisible());
}

// Failures of the save as the box words them (file and cause; the error
// report adds no full stop after a closing bracket), through the
// file layer's fault seam: the failed file keeps its old content.
struct SaveFailure {
    const char* name;
    friend void PrintTo(const SaveFailure& row, std::ostream* os) { *os << row.name; }
    const char* file;  // the file whose replace fails
    // The step of the replace at which the fault hook makes the failure happen.
    kvirlon::AtomicReplace::Step step;
    // The errno the hook returns for that step, which gives the cause in the box.
    int error;
    const char* box;  // with <path> for the file's path
};

class FormSaveFailure : public FormFixture, public ::testing::WithParamInterface<SaveFailure> {
protected:
    // The fault hook stays set until it is replaced, so it is removed here to keep later tests'
    // saves from failing.
    void TearDown() override { kvirlon::AtomicReplace::setFaultHook(nullptr); }
};

TEST_P(FormSaveFailure, NamesTheFileAndTheCauseAndKeepsTheOldContent) {
    write("lurven.ini", "[FILES]\r\nFile1=/old\r\n");
    write("Files1.ini", "/old1\r\n");
    write("Files2.ini", "/old2\r\n");
    open();
    controls(*form).ComboBox1->setEditText(QStringLiteral("/new"));
    // Inserting at index 0 puts each new entry ahead of the old one, so a successful save writes
    // "/new1" before "/old1".
    controls(*form).ComboBox1->insertItem(0, QStringLiteral("/new1"));
    controls(*form).ComboBox2->insertItem(0, QStringLiteral("/new2"));
    const std::string failing = path(GetParam().file);
    kvirlon::AtomicReplace::setFaultHook(
        [&](kvirlon::AtomicReplace::Step step, const std::string& target) {
            // A non-zero return makes that step fail with that errno, and 0 lets it go on. Only
            // the chosen step of the chosen file fails.
            return target == failing && step == GetParam().step ? GetParam().error : 0;
        });
    closeWindow();

    QString box = QString::fromUtf8(GetParam().box);
    box.replace(QStringLiteral("<path>"), QString::fromStdString(failing));
    // Exactly one report. Every box text here ends in ')', so the report adds no full stop.
    EXPECT_EQ(boxes.events, QStringList({QStringLiteral("report:") + box}));
    EXPECT_FALSE(form->isVisible());
    const std::string file = GetParam().file;
    // The failed file keeps its old bytes; for lurven.ini that means "/new" did not reach it.
    EXPECT_EQ(read(GetParam().file), file == "lurven.ini"   ? "[FILES]\r\nFile1=/old\r\n"
                                     : file == "Files1.ini" ? "/old1\r\n"
                                                            : "/old2\r\n");
    // Every other file is saved, before and after the failing one.
    if (file != "Files1.ini") {
        EXPECT_EQ(read("Files1.ini"), "/new1\r\n/old1\r\n");
    }
    if (file != "Files2.ini") {
        EXPECT_EQ(read("Files2.ini"), "/new2\r\n/old2\r\n");
    }
}

// The wording depends on the file and the step. Failures on lurven.ini say "Unable to write to",
// and history write or sync failures say "Stream write error". A failed temporary file says
// "Cannot create file".
INSTANTIATE_TEST_SUITE_P(
    FormSettings, FormSaveFailure,
    ::testing::Values(
        SaveFailure{"SettingsDiskFull", "lurven.ini", kvirlon::AtomicReplace::Step::Write, ENOSPC,
                    "Unable to write to <path> (нет места на диске)"},
        SaveFailure{"Files1DiskFull", "Files1.ini", kvirlon::AtomicReplace::Step::Write, ENOSPC,
                    "Stream write error: <path> (нет места на диске)"},
        SaveFailure{"Files2NoAccess", "Files2.ini", kvirlon::AtomicReplace::Step::CreateTemporary,
                    EACCES, "Cannot create file <path> (нет доступа)"},
        SaveFailure{"Files1SyncFails", "Files1.ini", kvirlon::AtomicReplace::Step::Sync, EIO,
                    "Stream write error: <path> (ошибка ввода-вывода)"}),
    kvirlon::test::RowName());

TEST_F(FormSettings, AListNamedByAFolderIsReportedAtTheStartAndLeftAlone) {
    // A folder under the list's name makes the start's open fail with a folder cause instead of a
    // missing-file silence.
    std::filesystem::create_directory(path("Files1.ini"));
    write("Files2.ini", lines(51, "old"));
    open();
    EXPECT_EQ(boxes.events,
              QStringList({QStringLiteral("report:Cannot open file ") +
                           QString::fromStdString(path("Files1.ini")) +
                           QStringLiteral(" (это папка).\nФайл останется без изменений.")}));
    ASSERT_EQ(controls(*form).ComboBox2->count(), 51);
    // Clears the start's report so the checks after the close see only what the close shows.
    boxes.events.clear();
    closeWindow();
    // The list named by the folder is not written at the close, so no second report comes, while
    // Files2.ini is still cut to 50.
    EXPECT_TRUE(boxes.events.isEmpty());
    EXPECT_EQ(controls(*form).ComboBox2->count(), 50);
    EXPECT_EQ(read("Files2.ini"), lines(50, "old"));
    EXPECT_TRUE(std::filesystem::is_directory(path("Files1.ini")));
    EXPECT_FALSE(form->isVisible());
}
