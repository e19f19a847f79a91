/*
 * Checks that ProfileText's batch operations give the same result as its single-key ones. setAll
 * must match set called once per assignment in order, values must match value called per name, and
 * withAll must match set while returning a changed copy and leaving the source as read. Every row
 * is an initial text, and all rows share one list of assignments.
 */
#include "profiletext.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rowname.h"

namespace kvirlon {
namespace {

using test::PrintTo;

// Files and changes for the batch operations, which must give what one
// call a key, in order, gives.
struct BatchRow {
    const char* name;
    std::string content;
};

// File1 appears twice, so "/later" must win as it would with separate set calls. NEW is absent
// from every row, so it is always appended. Blank-padded, empty and quoted values check quoting.
const std::vector<ProfileText::Assignment> kAssignments = {
    {"FILES", "File1", "/new/a"}, {"FILES", "File2", " padded "}, {"FILES", "FileRes", ""},
    {"ANY", "YesASCII", "0"},     {"ANY", "YesHEX", "1"},         {"ANY1", "YesDISP", "0"},
    {"ANY1", "YesWINCyr", "1"},   {"FILES", "File1", "/later"},   {"NEW", "Key", "v"},
    {"NEW", "Other", "'quoted'"},
};

class ProfileTextBatch : public ::testing::TestWithParam<BatchRow> {};

TEST_P(ProfileTextBatch, SetAllEqualsSettingOneByOneAndValuesEqualsValue) {
    ProfileText one(GetParam().content);
    for (const auto& a : kAssignments) one.set(a.section, a.key, a.text);
    ProfileText batch(GetParam().content);
    batch.setAll(kAssignments);
    // Comparing the encoded bytes catches any difference in line order, line ends or quoting
    // between the two paths.
    EXPECT_EQ(batch.encode(), one.encode());

    const ProfileText read(GetParam().content);
    std::vector<std::pair<std::string_view, std::string_view>> names;
    for (const auto& a : kAssignments) names.emplace_back(a.section, a.key);
    const auto values = read.values(names);
    ASSERT_EQ(values.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(values[i], read.value(names[i].first, names[i].second)) << names[i].second;
}

// withAll makes the changed text as a copy (the save writes it while the
// text read at the start stays as read); once made, the same assignments
// change nothing.
TEST_P(ProfileTextBatch, WithAllLeavesTheTextAsReadAndASecondTimeChangesNothing) {
    ProfileText one(GetParam().content);
    for (const auto& a : kAssignments) one.set(a.section, a.key, a.text);
    const ProfileText read(GetParam().content);
    // An empty optional means the assignments changed nothing, which the second call below relies
    // on.
    const std::optional<ProfileText> changed = read.withAll(kAssignments);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->encode(), one.encode());
    // The source object still encodes to exactly the bytes it was built from.
    EXPECT_EQ(read.encode(), GetParam().content);
    EXPECT_FALSE(changed->withAll(kAssignments));
}

// Rows cover an empty text, names in another letter case, a repeated section of which only the
// first counts, foreign sections and lines without '=', and a last line without a line end.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileTextBatch,
    ::testing::Values(
        BatchRow{"Empty", ""},
        BatchRow{"AllThereInOrder",
                 "[FILES]\r\nFile1=/a\r\nFile2=/b\r\nFileRes=/r\r\n[ANY]\r\nYesASCII=1\r\n"
                 "YesHEX=0\r\n[ANY1]\r\nYesDISP=1\r\nYesWINCyr=0\r\n"},
        BatchRow{"SectionsReversedKeysScattered",
                 "[any1]\r\nyeswincyr = 1\r\n; c\r\n\r\n[ANY]\r\nYesHEX=1\r\n[FILES]\r\n"
                 "FileRes=\"x\"\r\nFile1=/a"},
        BatchRow{"SomeKeysMissingAndBlankLines",
                 "[FILES]\r\nFile2=/b\r\n\r\n\r\n[ANY]\r\n\r\n[ANY1]\nYesDISP=1\n"},
        BatchRow{"DuplicateSectionsFirstCounts",
                 "[FILES]\r\nFile2=/b\r\n[FILES]\r\nFile1=/second\r\n[ANY]\rYesASCII=1\r"},
        BatchRow{
            "LogAboveTheSections",
            "[LOG]\r\nx=1\r\nline without equals\r\n[FILES]\r\nFile1=/a\r\n[NEW]\r\nKey=old\r\n"},
        BatchRow{"LastLineWithoutLineEnd", "[NEW]\r\nOther=1"}),
    test::RowName());

}  // namespace
}  // namespace kvirlon
