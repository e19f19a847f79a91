// Text pasted into a path field keeps only its part before the first line
// break, and the field then shows exactly what the close saves.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include "formcontrols.h"
#include "formfixture.h"
#include "rowname.h"

namespace {

struct PasteCase {
    const char* name;
    QLineEdit* (*field)(TForm1&);
    const char* key;  // in lurven.ini
    QString before;   // the field's text before the paste
    int cursor;       // where the paste goes
    QString clipboard;
    QString after;       // the field's text after the paste
    std::string stored;  // the value saved for it
    friend void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }
};

QLineEdit* file1(TForm1& f) {
    return controls(f).ComboBox1->lineEdit();
}
QLineEdit* file2(TForm1& f) {
    return controls(f).ComboBox2->lineEdit();
}
QLineEdit* result(TForm1& f) {
    return controls(f).Edit1;
}

class FormPaste : public FormFixture, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(FormPaste, CutsAtTheFirstLineBreak) {
    const PasteCase& c = GetParam();
    open();
    QLineEdit* field = c.field(*form);
    field->setText(c.before);
    field->setCursorPosition(c.cursor);
    QApplication::clipboard()->setText(c.clipboard);
    field->paste();
    EXPECT_EQ(field->text().toStdString(), c.after.toStdString());

    closeWindow();
    const auto ini = read("lurven.ini");
    ASSERT_TRUE(ini);
    EXPECT_NE(ini->find(std::string(c.key) + "=" + c.stored + "\r\n"), std::string::npos) << *ini;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FormPaste,
    ::testing::Values(PasteCase{"CrLfIntoFile1", file1, "File1", "", 0, "/a/b.bin\r\n/c.bin\r\n",
                                "/a/b.bin", "/a/b.bin"},
                      PasteCase{"LfIntoFile2", file2, "File2", "", 0, "/a\n/b", "/a", "/a"},
                      PasteCase{"CrIntoTheResult", result, "FileRes", "", 0, "/r.txt\rmore",
                                "/r.txt", "/r.txt"},
                      PasteCase{"IntoTheMiddleKeepsTheRest", file1, "File1", "/dir/.bin", 5,
                                "name\r\nignored", "/dir/name.bin", "/dir/name.bin"},
                      PasteCase{"LeadingBreakPastesNothing", result, "FileRes", "/keep", 5,
                                "\n/other", "/keep", "/keep"},
                      PasteCase{"OneLineStaysWhole", file2, "File2", "", 0, "/Данные/a b.bin",
                                "/Данные/a b.bin", "/\xC4\xE0\xED\xED\xFB\xE5/a b.bin"}),
    kvirlon::test::RowName());

}  // namespace
