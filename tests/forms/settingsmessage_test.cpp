/*
 * Checks how SettingsMessage turns SettingsError values into text for the user: ofSave for one
 * failed save, ofLoad for a list of failed loads. Each error carries a failure kind, a path and an
 * errno-style code. The message joins a fixed English lead for the kind, the path and a Russian
 * cause chosen from the code, and a code it has no text for is shown by its number.
 */
#include "settingsmessage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "rowname.h"

namespace kvirlon {
namespace {

using F = SettingsError::Failure;
using test::PrintTo;

struct SaveRow {
    const char* name;
    F failure;
    int error;
    const char* text;
};

class SettingsMessageSave : public ::testing::TestWithParam<SaveRow> {};

// The designed text stays as it was; a list file's message names the file
// and the cause.
TEST_P(SettingsMessageSave, NamesTheFileAndTheCause) {
    // Every row uses the same path, so only the failure kind and the code change the expected
    // text.
    const SettingsError e(GetParam().failure, "/home/u/.config/kvirlon/Files1.ini",
                          GetParam().error);
    EXPECT_EQ(SettingsMessage::ofSave(e), GetParam().text);
}

// UnableToWrite drops the bracketed cause even though ENOSPC is passed, while every other kind in
// these rows appends one.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsMessageSave,
    ::testing::Values(
        SaveRow{"WriteDiskFull", F::WriteError, ENOSPC,
                "Stream write error: /home/u/.config/kvirlon/Files1.ini (нет места на диске)"},
        SaveRow{"CreateNoAccess", F::CannotCreate, EACCES,
                "Cannot create file /home/u/.config/kvirlon/Files1.ini (нет доступа)"},
        SaveRow{"CreateReadOnlyDisk", F::CannotCreate, EROFS,
                "Cannot create file /home/u/.config/kvirlon/Files1.ini (диск только для чтения)"},
        SaveRow{"WriteUnknownErrno", F::WriteError, 9999,
                "Stream write error: /home/u/.config/kvirlon/Files1.ini (системная ошибка 9999)"},
        SaveRow{"SettingsFileAsDesigned", F::UnableToWrite, ENOSPC,
                "Unable to write to /home/u/.config/kvirlon/Files1.ini"}),
    test::RowName());

TEST(SettingsMessageLoad, OneParagraphAFileEachSayingItIsKept) {
    // kNotRegularFile is a code of SettingsError's own rather than an errno value, and it gets its
    // own cause text.
    const std::vector<SettingsError> failures = {
        SettingsError(F::CannotOpen, "/s/Files1.ini", EACCES),
        SettingsError(F::ReadError, "/s/Files2.ini", EIO),
        SettingsError(F::CannotOpen, "/s/lurven.ini", SettingsError::kNotRegularFile),
    };
    EXPECT_EQ(SettingsMessage::ofLoad(failures),
              "Cannot open file /s/Files1.ini (нет доступа).\nФайл останется без изменений.\n"
              "Stream read error: /s/Files2.ini (ошибка ввода-вывода).\n"
              "Файл останется без изменений.\n"
              "Cannot open file /s/lurven.ini (это не обычный файл).\n"
              "Файл останется без изменений.");
    // An empty list gives an empty string. Otherwise each failure is followed by a line saying the
    // file is kept, lines are joined by single newlines, and the last line has no newline after
    // it.
    EXPECT_EQ(SettingsMessage::ofLoad({}), "");
}

}  // namespace
}  // namespace kvirlon
