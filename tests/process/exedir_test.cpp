// Folder of a path, and the folder of the running program.
#include <gtest/gtest.h>

#include "rowname.h"

#include "exedir.h"

// One row: a path and the folder part expected from it. PrintTo prints only the name, so gtest
// shows the row name instead of the struct's bytes.
struct FolderCase {
    const char* name;
    const char* path;
    const char* folder;
    friend void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }
};

class FolderPart : public ::testing::TestWithParam<FolderCase> {};

// The folder part is the path up to and including the last '/', and empty when there is no '/'.
// The backslash row shows that only '/' separates, and the Cyrillic row shows that multibyte names
// come through unchanged.
TEST_P(FolderPart, IsEverythingUpToTheLastSlash) {
    EXPECT_EQ(kvirlon::FolderPart(GetParam().path), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(ExeDir, FolderPart,
                         ::testing::Values(FolderCase{"FullPath", "/home/u/a.bin", "/home/u/"},
                                           FolderCase{"Root", "/a.bin", "/"},
                                           FolderCase{"EndsInSlash", "/home/u/", "/home/u/"},
                                           FolderCase{"BareName", "a.bin", ""},
                                           FolderCase{"Empty", "", ""},
                                           FolderCase{"Relative", "sub/a.bin", "sub/"},
                                           FolderCase{"BackslashIsNoSeparator", "C:\\w\\a.bin", ""},
                                           FolderCase{"Cyrillic", "/дом/файл", "/дом/"}),
                         kvirlon::test::RowName());

TEST(ExeDir, IsTheFolderOfThisProgramWithAFinalSlash) {
    const std::string dir = kvirlon::ProgramFolder();
    // The macro must name the folder holding this test binary; ProgramFolder adds the final slash.
    EXPECT_EQ(dir, std::string(KVIRLON_TEST_BINARY_DIR) + "/");
}
