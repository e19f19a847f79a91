// The file dialogs' icons and types: from the name and the kind of entry
// alone, never from the file's content.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileIconProvider>
#include <QTemporaryDir>

#include "plainfileicons.h"
#include "rowname.h"

namespace {

// One row of the parameterized type test: the row's display name, the entry to create on disk, and
// the type text the provider must give for it.
struct TypeCase {
    const char* name;
    const char* fileName;  // created in a temporary folder; ending in '/': a folder
    const char* type;
};

// gtest prints a failing parameter with PrintTo, so a failure report shows the row's name and not
// its raw fields.
void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

class PlainFileIconsType : public ::testing::TestWithParam<TypeCase> {};

// The entry is created on disk before the question is asked, so the provider sees a real file or
// folder, and every file gets the same text, so only the name and the kind can tell the rows
// apart.
TEST_P(PlainFileIconsType, TypeFollowsTheName) {
    const TypeCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QString::fromUtf8(c.fileName);
    // A trailing slash marks a folder row; chopped(1) drops it so mkdir gets the bare name, e.g.
    // "sub.d/" makes the folder "sub.d".
    if (name.endsWith(QLatin1Char('/'))) {
        ASSERT_TRUE(QDir(dir.path()).mkdir(name.chopped(1)));
    } else {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("some text\n");
    }
    const PlainFileIcons icons;
    // toStdString gives UTF-8, the same encoding as the Cyrillic expectations written in the table
    // below.
    EXPECT_EQ(icons.type(QFileInfo(dir.filePath(name))).toStdString(), c.type);
}

// The rows pin down the rule: folders are "Папка" even with a dot in the name; files take the text
// after the last dot in capitals, so "a.tar.gz" gives "Файл GZ"; a name with no dot, with only a
// leading dot, or ending in a dot gives plain "Файл". RowName is the name generator for the
// instances.
INSTANTIATE_TEST_SUITE_P(Names, PlainFileIconsType,
                         ::testing::Values(TypeCase{"Folder", "sub/", "Папка"},
                                           TypeCase{"FolderWithDot", "sub.d/", "Папка"},
                                           TypeCase{"Extension", "report.txt", "Файл TXT"},
                                           TypeCase{"ExtensionInCapitals", "PROG.EXE", "Файл EXE"},
                                           TypeCase{"LastExtensionCounts", "a.tar.gz", "Файл GZ"},
                                           TypeCase{"NoExtension", "README", "Файл"},
                                           TypeCase{"HiddenFileWithoutExtension", ".profile",
                                                    "Файл"},
                                           TypeCase{"TrailingDot", "name.", "Файл"},
                                           TypeCase{"CyrillicExtension", "отчёт.тхт", "Файл ТХТ"}),
                         kvirlon::test::RowName());

// A shell script without an extension: Qt's own provider opens it and calls
// it a script; this one says it is a file, as for any name without an
// extension.
TEST(PlainFileIcons, ContentIsNotLookedAt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("script")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho hello\n");
    // Closed so the script text is on disk before Qt's provider looks at the file.
    file.close();
    const QFileInfo info(file.fileName());
    // These two assertions check the fixture itself: unless Qt's provider really tells this file
    // apart by its content on this system, the last check would prove nothing, so the test stops
    // here.
    ASSERT_NE(QFileIconProvider().type(info), QFileIconProvider().type(QFileInfo(dir.path())))
        << "the fixture: Qt's provider tells this file by its content";
    ASSERT_NE(QFileIconProvider().type(info).toStdString(), "Файл");
    // The same QFileInfo goes to both providers, so the different answer comes from how each
    // provider treats the file.
    EXPECT_EQ(PlainFileIcons().type(info).toStdString(), "Файл");
}

TEST(PlainFileIcons, FoldersAndFilesHaveTheStylesIcons) {
    const PlainFileIcons icons;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Left empty; only its being a regular file matters here.
    QFile file(dir.filePath(QStringLiteral("a.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QIcon folder = icons.icon(QFileInfo(dir.path()));
    const QIcon plain = icons.icon(QFileInfo(file.fileName()));
    ASSERT_FALSE(folder.isNull());
    ASSERT_FALSE(plain.isNull());
    // Equal cache keys mean the icon for an entry is the very icon the IconType overload returns,
    // not one built for that file.
    EXPECT_EQ(folder.cacheKey(), icons.icon(QAbstractFileIconProvider::Folder).cacheKey());
    EXPECT_EQ(plain.cacheKey(), icons.icon(QAbstractFileIconProvider::File).cacheKey());
    EXPECT_NE(folder.cacheKey(), plain.cacheKey());
    // Tested as one bit of options(), so other flags may be set as well.
    EXPECT_TRUE(icons.options() & QAbstractFileIconProvider::DontUseCustomDirectoryIcons);
}

}  // namespace
