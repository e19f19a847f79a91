// What a screen reader hears for each control of the main window: its
// accessible name and description.
#include <gtest/gtest.h>
#include <QAccessible>

#include "tform1.h"

namespace {

// control is the objectName searched for with findChild.
struct NameCase {
    const char* control;
    const char* name;
    const char* description;  // the hint, with the key of a button that has one
    // Failing rows print as the control's name.
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.control; }
};

class AccessibleNames : public ::testing::TestWithParam<NameCase> {};

}  // namespace

// A whole TForm1 is built for each row.
TEST_P(AccessibleNames, NameFromCaptionLabelOrHint) {
    TForm1 form;
    auto* w = form.findChild<QWidget*>(QString::fromLatin1(GetParam().control));
    ASSERT_NE(w, nullptr);
    // Qt returns null when it has no accessible interface for the widget; ASSERT stops the row
    // there.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(GetParam().name));
    EXPECT_EQ(a->text(QAccessible::Description), QString::fromUtf8(GetParam().description));
}

// Controls with a shortcut key have the key appended to the description in parentheses, e.g.
// "(клавиша Esc)"; the others have the hint alone. Each test is named after its control's
// objectName.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, AccessibleNames,
    ::testing::Values(
        NameCase{"ComboBox1", "Файл N 1", "Этот файл будет сравниваться побайтово с файлом N 2"},
        NameCase{"ComboBox2", "Файл N 2", "Этот файл будет сравниваться побайтово с файлом N 1"},
        NameCase{"Edit1", "Результат", "В этот ТЕКСТОВЫЙ файл будет направлен результат сравнения"},
        NameCase{"BitBtn1", "Файл N 1", "Выбор файла N1"},
        NameCase{"BitBtn4", "Сравнить", "Вперед !  Туши фонарь - сливай воду !"},
        NameCase{"CheckBox1", "ASCII",
                 "Если ЭТО включено, то байт будет представлен в ASCII-символах"},
        NameCase{"SB_Clear", "Очистить \"Результат\"", "Очистить \"Результат\" (клавиша Ctrl+L)"},
        NameCase{"SBPauseResume", "Pause / Resume", "Pause / Resume (клавиша Pause)"},
        NameCase{"SB_Exit", "Прервать процесс", "Прервать процесс (клавиша Esc)"},
        NameCase{"SpeedButton1", "О программе", "О программе (клавиша F1)"}),
    [](const auto& info) { return std::string(info.param.control); });
