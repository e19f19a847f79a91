// What a screen reader hears for each control of the main window: its
// accessible name and description.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QGroupBox>
#include <QImage>

#include <algorithm>

#include "formcontrols.h"
#include "tform1.h"

namespace {

struct NameCase {
    const char* control;
    const char* name;
    const char* description;  // the hint, with the key of a button that has one
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.control; }
};

class AccessibleNames : public ::testing::TestWithParam<NameCase> {};

}  // namespace

TEST_P(AccessibleNames, NameFromCaptionLabelOrHint) {
    TForm1 form;
    auto* w = form.findChild<QWidget*>(QString::fromLatin1(GetParam().control));
    ASSERT_NE(w, nullptr);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(GetParam().name));
    EXPECT_EQ(a->text(QAccessible::Description), QString::fromUtf8(GetParam().description));
}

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
        NameCase{"SBPauseResume", "Пауза / продолжить", "Пауза / продолжить (клавиша Pause)"},
        NameCase{"Label14", "Строка состояния", ""},
        NameCase{"CheckBox6", "WIN-кириллица (или DOS-кириллица)",
                 "Если ВКЛЮЧЕНО, то DOS-формат: кодовая страница 866 (актуально только для ASCII "
                 "и ТЕКСТ.Файла)"},
        NameCase{"SB_Exit", "Прервать процесс", "Прервать процесс (клавиша Esc)"},
        NameCase{"SpeedButton1", "О программе", "О программе (клавиша F1)"},
        NameCase{"GroupBox1", "Настройка :", ""}, NameCase{"GroupBox2", "Дополнительно :", ""},
        NameCase{"SB_99Play", "Образец значка «продолжить» (не показывается)", ""},
        NameCase{"SB_99Pause", "Образец значка «пауза» (не показывается)", ""},
        NameCase{"Animate1", "Анимация поиска", ""}, NameCase{"Gauge1", "Ход сравнения", ""}),
    [](const auto& info) { return std::string(info.param.control); });

// No control but the groups themselves and the pane they title is named by
// a group's title (a control without a name of its own would be).
TEST(AccessibleNames, NoControlIsNamedByTheGroupItStandsIn) {
    TForm1 form;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        const QString name = a->text(QAccessible::Name).trimmed();
        for (QGroupBox* group :
             {controls(form).GroupBox1, controls(form).GroupBox2, controls(form).GroupBox3}) {
            if (w == group || (group == controls(form).GroupBox3 && w == controls(form).Memo1))
                continue;
            EXPECT_NE(name, group->title().trimmed()) << w->objectName().toStdString();
        }
    }
}

// The greeting scrolls through the status line every half second: its
// name stays, so a screen reader is not sent a new name at each step.
TEST(AccessibleNames, TheStatusLineIsNotRenamedAsItsTextScrolls) {
    TForm1 form;
    static int renamed = 0;
    static QObject* watched = nullptr;
    renamed = 0;
    watched = controls(form).Label14;
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->object() == watched && event->type() == QAccessible::NameChanged) ++renamed;
    });
    QAccessible::setActive(true);
    for (const char* text : {"Привет", "ривет ", "ивет  "})
        controls(form).Label14->setText(QString::fromUtf8(text));
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::setActive(false);
    EXPECT_EQ(renamed, 0);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(controls(form).Label14)->text(QAccessible::Name),
        QStringLiteral("Строка состояния"));
}

// Every name a screen reader hears in the main window is Russian: it holds a
// Cyrillic letter, or is one of the option captions, which are the names of
// the formats themselves.
TEST(AccessibleNames, EveryNameIsRussian) {
    TForm1 form;
    const QStringList formats = {QStringLiteral("ASCII"), QStringLiteral("HEX"),
                                 QStringLiteral("DEC"), QStringLiteral("BIN")};
    for (QWidget* w : form.findChildren<QWidget*>()) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a) continue;
        const QString name = a->text(QAccessible::Name).trimmed();
        if (name.isEmpty() || formats.contains(name)) continue;
        const bool cyrillic = std::any_of(
            name.begin(), name.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
        EXPECT_TRUE(cyrillic) << w->objectName().toStdString() << ": " << name.toStdString();
    }
}

TEST(AccessibleRoles, WindowIsAFrameAndTheGaugeAProgressBarWithItsValue) {
    TForm1 form;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);

    QAccessibleInterface* gauge = QAccessible::queryAccessibleInterface(controls(form).Gauge1);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->role(), QAccessible::ProgressBar);
    QAccessibleValueInterface* value = gauge->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
    controls(form).Gauge1->setProgress(37);
    EXPECT_EQ(value->currentValue().toInt(), 37);
    EXPECT_EQ(gauge->text(QAccessible::Value), QStringLiteral("37%"));
}

// The pause button is a checkable button, checked and pressed while the run
// is held; the look does not change with it.
TEST(AccessibleRoles, PauseButtonIsCheckedWhileHeldAndLooksTheSame) {
    TForm1 form;
    form.resize(TForm1::kClientWidth, TForm1::kClientHeight);
    form.show();
    controls(form).SBPauseResume->show();
    form.setPaused(false);
    QAccessibleInterface* pause =
        QAccessible::queryAccessibleInterface(controls(form).SBPauseResume);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->state().checkable);
    EXPECT_FALSE(pause->state().checked);
    EXPECT_FALSE(pause->state().pressed);
    const QImage going = controls(form).SBPauseResume->grab().toImage();
    form.SBPauseResumeClick();
    ASSERT_TRUE(form.Paused());
    EXPECT_TRUE(pause->state().checked);
    EXPECT_TRUE(pause->state().pressed);
    controls(form).SBPauseResume->setGlyph(controls(form).SB_99Pause->glyph());  // the glyph aside
    EXPECT_EQ(controls(form).SBPauseResume->grab().toImage(), going);
    form.SBPauseResumeClick();
    EXPECT_FALSE(pause->state().checked);
    EXPECT_FALSE(pause->state().pressed);
}
