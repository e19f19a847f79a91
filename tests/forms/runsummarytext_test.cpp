/*
 * Checks the sentences RunSummaryText builds from a run's CompareSummary and RunFailure: what a
 * finished run found, where an aborted run stopped, and when a failed report is called incomplete.
 * The found() rows are FoundRow values, each built by summary() and named by test::RowName in the
 * test output. The stopped and reportIncomplete tests change one field of a single value between
 * checks, so each check differs from the one before only in that field.
 */
#include "runsummarytext.h"

#include <gtest/gtest.h>

#include "rowname.h"

namespace kvirlon {
namespace {

// Builds a Completed summary with both sizes marked known, so found() has both lengths to compare.
// A caller that needs another outcome overwrites the field afterwards, as the stopped test does.
CompareSummary summary(std::uint64_t size1, std::uint64_t size2, std::uint64_t compared,
                       std::uint64_t differences) {
    CompareSummary s;
    s.outcome = CompareSummary::Outcome::Completed;
    s.size1 = size1;
    s.size2 = size2;
    s.size1Known = s.size2Known = true;
    s.compared = compared;
    s.differences = differences;
    return s;
}

struct FoundRow {
    const char* name;
    // Lets googletest print a failing row by its name instead of dumping the struct's bytes.
    friend void PrintTo(const FoundRow& row, std::ostream* os) { *os << row.name; }
    CompareSummary summary;
    const char* text;
};

class RunSummaryFound : public ::testing::TestWithParam<FoundRow> {};

// Identical files and files that differ only in length no longer read alike.
TEST_P(RunSummaryFound, SaysWhatTheRunFound) {
    EXPECT_EQ(RunSummaryText::found(GetParam().summary), GetParam().text);
}

// The rows cover the Russian count forms the text must choose. 1 and 21 take the singular verb and
// "байт", 3 takes "байта", and 11 takes the plural "байт", so 11 and 21 prove the choice depends
// on more than the last digit. When the sizes differ, only the shared start is compared, the
// smaller of the two sizes: 3 of 3 and 10, or 1 of 5 and 1. Either file may be the shorter one.
INSTANTIATE_TEST_SUITE_P(
    Rows, RunSummaryFound,
    ::testing::Values(
        FoundRow{"Identical", summary(1000, 1000, 1000, 0), "Файлы одинаковы."},
        FoundRow{"OneByteDiffers", summary(1000, 1000, 1000, 1), "Различается 1 байт из 1000."},
        FoundRow{"ThreeBytesDiffer", summary(1000, 1000, 1000, 3), "Различаются 3 байта из 1000."},
        FoundRow{"ElevenBytesDiffer", summary(1000, 1000, 1000, 11),
                 "Различаются 11 байт из 1000."},
        FoundRow{"TwentyOneBytesDiffer", summary(1000, 1000, 1000, 21),
                 "Различается 21 байт из 1000."},
        FoundRow{"OnlyTheLengthsDiffer", summary(1000, 1003, 1000, 0),
                 "Длины файлов разные: файл N 1 — 1000 байт, файл N 2 — 1003 байта; сравнено "
                 "только общее начало, 1000 байт, и в них различий нет."},
        FoundRow{"LengthsAndBytesDiffer", summary(3, 10, 3, 2),
                 "Длины файлов разные: файл N 1 — 3 байта, файл N 2 — 10 байт; сравнено только "
                 "общее начало, 3 байта, и в них различаются 2 байта."},
        FoundRow{"SecondFileShorter", summary(5, 1, 1, 1),
                 "Длины файлов разные: файл N 1 — 5 байт, файл N 2 — 1 байт; сравнено только "
                 "общее начало, 1 байт, и в них различается 1 байт."}),
    test::RowName());

// An aborted run reports the bytes compared against file 1's size only. Here 1200 yields "байт"
// and 2 yields "байта", the same count forms found() uses.
TEST(RunSummaryStopped, SaysWhereTheRunStoppedAndThatTheReportIsPartial) {
    CompareSummary s = summary(5000, 7000, 1200, 4);
    s.outcome = CompareSummary::Outcome::Aborted;
    EXPECT_EQ(RunSummaryText::stopped(s),
              "Сравнение прервано после 1200 байт из 5000: отчёт неполный.");
    s.compared = 2;
    EXPECT_EQ(RunSummaryText::stopped(s),
              "Сравнение прервано после 2 байта из 5000: отчёт неполный.");
}

// A report that could not be written to its end is named and called
// incomplete; a failure before anything was written, or of an input, is not.
TEST(RunSummaryReport, AFailedWriteOrCloseOfTheReportSaysItIsIncomplete) {
    // Only a Write or Close failure of the Report file yields the incomplete-report sentence, with
    // the path quoted as given, Cyrillic letters included. A Create of the report, or a Read of an
    // input, gives an empty string.
    RunFailure failure;
    failure.file = RunFile::Report;
    failure.err = 28;
    failure.path = "/home/u/отчёт.txt";
    for (const RunOperation op : {RunOperation::Write, RunOperation::Close}) {
        failure.operation = op;
        EXPECT_EQ(RunSummaryText::reportIncomplete(failure),
                  "Отчёт /home/u/отчёт.txt неполный: запись прервалась.");
    }
    failure.operation = RunOperation::Create;
    EXPECT_EQ(RunSummaryText::reportIncomplete(failure), "");
    failure.file = RunFile::Input1;
    failure.operation = RunOperation::Read;
    EXPECT_EQ(RunSummaryText::reportIncomplete(failure), "");
}

}  // namespace
}  // namespace kvirlon
