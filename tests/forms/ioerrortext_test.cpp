/*
 * Checks how a failed run is turned into a run-time error code and its message. Each row pairs a
 * `RunFailure` with the expected code and text. Most rows vary only the errno of a report write:
 * several errno values share one code ("not found" 2, "access denied" 5, "disk full" 101), some
 * get codes of their own, and an errno with no mapping becomes 10000 plus its value. The last two
 * rows show that a cause other than `Io` fixes the code whatever the errno is.
 */
#include "ioerrortext.h"

#include <gtest/gtest.h>

#include "rowname.h"

#include <cerrno>
#include <string>

namespace kvirlon {
namespace {

// `failure` is the input; `code` and `text` are what `IoErrorText::code` and `IoErrorText::text`
// must return for it. `name` titles the row.
struct FailureCase {
    const char* name;
    RunFailure failure;
    int code;
    std::string text;
};

// Builds a report write to "r.txt" with cause `Io`, so the errno passed in is the only thing that
// differs between these rows.
RunFailure io(int err) {
    return RunFailure{RunFile::Report, FailureCause::Io, err, 0, "r.txt", RunOperation::Write};
}

class IoErrorTextTest : public testing::TestWithParam<FailureCase> {};

TEST_P(IoErrorTextTest, GivesTheRunTimeCodeAndText) {
    EXPECT_EQ(IoErrorText::code(GetParam().failure), GetParam().code);
    EXPECT_EQ(IoErrorText::text(GetParam().failure), GetParam().text);
}

// `test::RowName()` is the name generator for the instantiated tests.
INSTANTIATE_TEST_SUITE_P(
    Facts, IoErrorTextTest,
    testing::Values(FailureCase{"NoEntry", io(ENOENT), 2, "File not found"},
                    FailureCase{"NotDir", io(ENOTDIR), 2, "File not found"},
                    FailureCase{"Access", io(EACCES), 5, "File access denied"},
                    FailureCase{"Perm", io(EPERM), 5, "File access denied"},
                    FailureCase{"ReadOnlyFs", io(EROFS), 5, "File access denied"},
                    FailureCase{"IsDir", io(EISDIR), 5, "File access denied"},
                    FailureCase{"NoSpace", io(ENOSPC), 101, "Disk full"},
                    FailureCase{"Quota", io(EDQUOT), 101, "Disk full"},
                    FailureCase{"DeviceError", io(EIO), 31, "I/O error 31"},
                    FailureCase{"BrokenPipe", io(EPIPE), 109, "I/O error 109"},
                    FailureCase{"BadDescriptor", io(EBADF), 6, "I/O error 6"},
                    FailureCase{"Unmapped", io(ESPIPE), 10000 + ESPIPE,
                                "I/O error 100" + std::to_string(ESPIPE)},
                    // The cause decides before any errno.
                    FailureCase{"ShortInput",
                                RunFailure{RunFile::Input2, FailureCause::ShortInput, 0, 20, "b",
                                           RunOperation::Read},
                                100, "Read beyond end of file"},
                    FailureCase{"ReportIsInput",
                                RunFailure{RunFile::Report, FailureCause::ReportIsInput, 0, 0, "a"},
                                32, "I/O error 32"}),
    test::RowName());

}  // namespace
}  // namespace kvirlon
