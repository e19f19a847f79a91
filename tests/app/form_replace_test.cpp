// «Сравнить» with a report path that names an existing file: a file that is
// not a report of this program is replaced only after the user says yes.
#include "formcontrols.h"
#include "formfixture.h"
#include "reportlines.h"
#include "rowname.h"

#include <optional>
#include <string>

using namespace reportlines;
using kvirlon::test::PrintTo;

namespace {

// The whole report of a run over the two inputs with the window's options.
std::string fullReport() {
    return file({{dos(header())}, {rule()}, dos(diffs(0, kLength)), {rule()}});
}

QString question(const std::string& path) {
    return QStringLiteral("question:Файл \"") + QString::fromStdString(path) +
           QStringLiteral(
               "\" уже существует и не похож на отчёт этой программы. "
               "Заменить его?");
}

struct ReplaceRow {
    const char* name;
    std::optional<std::string> before;  // the report file before the click (none: absent)
    bool answer;                        // what a question is answered
    bool asked;
    bool replaced;
};

class FormReplace : public FormFixture, public testing::WithParamInterface<ReplaceRow> {};

TEST_P(FormReplace, AsksOnlyBeforeReplacingAFileThatIsNoReport) {
    const ReplaceRow& row = GetParam();
    write("a.bin", input1());
    write("b.bin", input2());
    if (row.before) write("r.txt", *row.before);
    boxes.answer = row.answer;
    open();
    fields(path("a.bin"), path("b.bin"), " " + path("r.txt") + " ");
    boxes.events.clear();

    click(controls(*form).BitBtn4);
    waitForRunEnd();

    EXPECT_EQ(boxes.events.contains(question(path("r.txt"))), row.asked)
        << boxes.events.join('|').toStdString();
    if (row.replaced) {
        EXPECT_EQ(read("r.txt"), fullReport());
        EXPECT_TRUE(boxes.events.last().startsWith(QStringLiteral("plain:Проснись! Готово ...")))
            << boxes.events.join('|').toStdString();
    } else {
        // Cancelled before anything: the file as it was, no run, the window idle.
        EXPECT_EQ(read("r.txt"), row.before);
        EXPECT_EQ(boxes.events, QStringList{question(path("r.txt"))});
        EXPECT_EQ(events.pumps, 0);
        EXPECT_TRUE(controls(*form).BitBtn4->isEnabled());
        EXPECT_FALSE(form->running());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, FormReplace,
    testing::Values(ReplaceRow{"OtherFileKeptOnNo", std::string("my notes\n"), false, true, false},
                    ReplaceRow{"OtherFileReplacedOnYes", std::string("my notes\n"), true, true,
                               true},
                    ReplaceRow{"EmptyFileKeptOnNo", std::string(), false, true, false},
                    ReplaceRow{"OldReportReplacedUnasked",
                               file({{dos(header())}, {rule()}, {"old line"}}), false, false, true},
                    ReplaceRow{"OldReport1251ReplacedUnasked", file({{header()}, {rule()}}), false,
                               false, true},
                    ReplaceRow{"AbsentFileWrittenUnasked", std::nullopt, false, false, true}),
    kvirlon::test::RowName{});

TEST_F(FormFixture, TheAnswerIsNotRemembered) {
    write("a.bin", input1());
    write("b.bin", input2());
    write("r.txt", "keep me");
    open();
    fields(path("a.bin"), path("b.bin"), path("r.txt"));
    boxes.events.clear();

    click(controls(*form).BitBtn4);
    click(controls(*form).BitBtn4);
    EXPECT_EQ(boxes.events, QStringList({question(path("r.txt")), question(path("r.txt"))}));
    EXPECT_EQ(read("r.txt"), "keep me");

    boxes.answer = true;
    click(controls(*form).BitBtn4);
    waitForRunEnd();
    EXPECT_EQ(read("r.txt"), fullReport());
    EXPECT_EQ(boxes.events.count(question(path("r.txt"))), 3);
}

}  // namespace
