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

// The designed text stays as it was, followed by the file where the text
// lacks it and the cause.
TEST_P(SettingsMessageSave, NamesTheFileAndTheCause) {
    const SettingsError e(GetParam().failure, "/home/u/.config/kvirlon/Files1.ini",
                          GetParam().error);
    EXPECT_EQ(SettingsMessage::ofSave(e), GetParam().text);
}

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
        SaveRow{"SettingsFileSaysWhy", F::UnableToWrite, ENOSPC,
                "Unable to write to /home/u/.config/kvirlon/Files1.ini (нет места на диске)"},
        SaveRow{"LinkOfAnotherUser", F::CannotCreate, SettingsError::kForeignLink,
                "Cannot create file /home/u/.config/kvirlon/Files1.ini (это символическая "
                "ссылка другого пользователя)"}),
    test::RowName());

// A save tries every file: each failure gets its own line, in order.
TEST(SettingsMessageSave, EveryFailedFileOnItsOwnLine) {
    SettingsError first(F::UnableToWrite, "/d/lurven.ini", EROFS);
    first.addAlsoFailed(SettingsError(F::CannotCreate, "/d/Files1.ini", EROFS));
    first.addAlsoFailed(SettingsError(F::WriteError, "/d/Files2.ini", EIO));
    EXPECT_EQ(SettingsMessage::ofSave(first),
              "Unable to write to /d/lurven.ini (диск только для чтения).\n"
              "Cannot create file /d/Files1.ini (диск только для чтения).\n"
              "Stream write error: /d/Files2.ini (ошибка ввода-вывода)");
}

TEST(SettingsMessageLoad, OneParagraphAFileEachSayingItIsKept) {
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
    EXPECT_EQ(SettingsMessage::ofLoad({}), "");
}

}  // namespace
}  // namespace kvirlon
