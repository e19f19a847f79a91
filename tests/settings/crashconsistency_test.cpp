// The close killed at every write step of the three files, as a crash or a
// kill -9 would end it: afterwards every file holds either its old content
// or its new one, never less, and the next start clears what the killed
// save left behind.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "atomicreplace.h"
#include "settings.h"
#include "tempdir.h"

namespace kvirlon {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

constexpr const char* kNames[] = {"lurven.ini", "Files1.ini", "Files2.ini"};

SettingsState newState() {
    SettingsState state;
    state.file1 = "/new/Файл 1.bin";
    state.file2 = "/new/数据.bin";
    state.report = "/new/report.txt";
    state.hex = false;
    state.toPane = false;
    state.history1 = {"/new/a", "/new/b"};
    state.history2 = {"/new/c"};
    return state;
}

void writeOldFiles(const TempDir& dir) {
    writeFile(dir.file("lurven.ini"),
              "; mine\r\n[FILES]\r\nFile1=/old/1\r\nFile2=/old/2\r\n[ANY]\r\nYesBIN=0\r\n");
    writeFile(dir.file("Files1.ini"), "/old/x\r\n/old/y\r\n");
    writeFile(dir.file("Files2.ini"), "\xEF\xBB\xBF/old/z\r\n");
}

// Runs the close in a child that ends itself, as if killed, just before the
// step numbered `killAt` (counting every step of the three files from 0).
// True when the child was killed, false when the save ran to its end first.
bool saveKilledAt(const std::string& dir, int killAt) {
    const pid_t child = ::fork();
    if (child == 0) {
        int step = 0;
        AtomicReplace::setFaultHook([&](AtomicReplace::Step, const std::string&) {
            if (step++ == killAt) ::_exit(3);
            return 0;
        });
        SettingsState state;
        const SettingsSession session = LoadSettings(dir, state);
        state = newState();
        try {
            SaveSettings(dir, state, session);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        throw std::runtime_error("the saving child did not end as planned");
    if (WEXITSTATUS(status) == 2) throw std::runtime_error("the save failed");
    return WEXITSTATUS(status) == 3;
}

TEST(SettingsCrashConsistency, EveryFileIsOldOrNewAfterAKillAtEveryWriteStep) {
    // The contents before and after a close that is not interrupted.
    TempDir reference;
    writeOldFiles(reference);
    std::vector<std::string> before;
    for (const char* name : kNames) before.push_back(readFile(reference.file(name)));
    ASSERT_FALSE(saveKilledAt(reference.path(), -1));
    std::vector<std::string> after;
    for (const char* name : kNames) after.push_back(readFile(reference.file(name)));
    for (std::size_t i = 0; i < after.size(); ++i) ASSERT_NE(before[i], after[i]) << kNames[i];

    int killed = 0;
    for (int killAt = 0;; ++killAt) {
        TempDir dir;
        writeOldFiles(dir);
        if (!saveKilledAt(dir.path(), killAt)) break;
        ++killed;
        int newOnes = 0;
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            const std::string content = readFile(dir.file(kNames[i]));
            EXPECT_TRUE(content == before[i] || content == after[i])
                << kNames[i] << " after a kill at step " << killAt << ": " << content;
            newOnes += content == after[i];
        }
        // Files are replaced one after the other: the kill shows in order.
        for (std::size_t i = 0; i + 1 < std::size(kNames); ++i) {
            if (readFile(dir.file(kNames[i + 1])) == after[i + 1]) {
                EXPECT_EQ(readFile(dir.file(kNames[i])), after[i]) << "step " << killAt;
            }
        }

        // The next start reads whichever content is there and removes the
        // temporary file the killed save may have left.
        SettingsState state;
        EXPECT_TRUE(LoadSettings(dir.path(), state).failures.empty());
        EXPECT_EQ(state.file1, newOnes > 0 ? newState().file1 : "/old/1");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names.size(), 3u) << "step " << killAt << ": " << testing::PrintToString(names);
    }
    // Seven steps for each of the three files.
    EXPECT_EQ(killed, 21);
}

}  // namespace
}  // namespace kvirlon
