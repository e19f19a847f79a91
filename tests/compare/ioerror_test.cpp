/*
 * Checks how IoError turns errno values into the run-time code and text, and that an IoError built
 * from a code carries that code's own text. The parameterised cases group several errno values
 * under one code: ENOENT and ENOTDIR give 2, the access errors give 5, the space errors give 101,
 * and EIO and EPIPE keep the generic "I/O error N" text. An errno with no mapping gets 10000 plus
 * its value.
 */
#include "ioerror.h"

#include <gtest/gtest.h>

#include "rowname.h"

#include <cerrno>
#include <string>

namespace kvirlon {
namespace {

using test::PrintTo;

// One row: its name for the test, the errno passed in, and the code and what() text expected back.
struct ErrnoCase {
    const char* name;
    int err;
    int code;
    std::string text;
};

class IoErrorMappingTest : public testing::TestWithParam<ErrnoCase> {};

TEST_P(IoErrorMappingTest, CarriesTheRunTimeCodeAndText) {
    const IoError e = IoError::fromErrno(GetParam().err);
    EXPECT_EQ(e.code(), GetParam().code);
    // The expected text is a std::string, so EXPECT_EQ compares contents even though what()
    // returns a character pointer.
    EXPECT_EQ(e.what(), GetParam().text);
}

// The Unmapped row builds its text by appending the errno's digits to "100". This matches 10000 +
// errno only while the errno has two digits, for example 29 giving "I/O error 10029". RowName
// names each row from its name field.
INSTANTIATE_TEST_SUITE_P(Errno, IoErrorMappingTest,
                         testing::Values(ErrnoCase{"NoEntry", ENOENT, 2, "File not found"},
                                         ErrnoCase{"NotDir", ENOTDIR, 2, "File not found"},
                                         ErrnoCase{"Access", EACCES, 5, "File access denied"},
                                         ErrnoCase{"Perm", EPERM, 5, "File access denied"},
                                         ErrnoCase{"ReadOnlyFs", EROFS, 5, "File access denied"},
                                         ErrnoCase{"IsDir", EISDIR, 5, "File access denied"},
                                         ErrnoCase{"NoSpace", ENOSPC, 101, "Disk full"},
                                         ErrnoCase{"Quota", EDQUOT, 101, "Disk full"},
                                         ErrnoCase{"DeviceError", EIO, 31, "I/O error 31"},
                                         ErrnoCase{"BrokenPipe", EPIPE, 109, "I/O error 109"},
                                         ErrnoCase{"Unmapped", ESPIPE, 10000 + ESPIPE,
                                                   "I/O error 100" + std::to_string(ESPIPE)}),
                         test::RowName());

// Built from a code rather than an errno, 100 has its own message, while 32 falls back to the
// numbered form and keeps its code.
TEST(IoErrorTest, OwnCodesHaveTheirTexts) {
    EXPECT_STREQ(IoError(100).what(), "Read beyond end of file");
    EXPECT_STREQ(IoError(32).what(), "I/O error 32");
    EXPECT_EQ(IoError(32).code(), 32);
}

}  // namespace
}  // namespace kvirlon
