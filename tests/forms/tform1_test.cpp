// The main window as created: frame, places and sizes of every control,
// captions and hints, initial states, keyboard order, bevels, glyphs, the
// file dialogs and the timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeView>
#include <memory>
#include <string>
#include <vector>
#include "formcontrols.h"
#include "rowname.h"

#include "designedplaces.h"
#include "pixelart.h"
#include "programicon.h"
#include "tform1.h"

namespace {

// One window for the checks that only read it.
class MainWindowTest : public ::testing::Test {
protected:
    // One TForm1 is built before the suite and destroyed after it, so every read-only check shares
    // it. Tests that type, show or send keys build their own TForm1 instead.
    static void SetUpTestSuite() { shared = std::make_unique<TForm1>(); }
    static void TearDownTestSuite() { shared.reset(); }

    // Finds a child by objectName anywhere under the shared window. A missing name records a
    // non-fatal failure and returns null, so each caller asserts on the result before using it.
    static QWidget* control(const char* name) {
        auto* w = shared->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << "no control " << name;
        return w;
    }

    static std::unique_ptr<TForm1> shared;
};
// Defines the static member, which is null outside the suite's set-up and tear-down.
std::unique_ptr<TForm1> MainWindowTest::shared;

// ---- places and sizes ----

class MainWindowPlaces : public MainWindowTest,
                         public ::testing::WithParamInterface<DesignedPlace> {};

TEST_P(MainWindowPlaces, ControlStandsInItsContainerAtItsPlace) {
    EXPECT_TRUE(standsAtItsPlace(*shared, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Layout, MainWindowPlaces, ::testing::ValuesIn(kMainWindowPlaces),
                         kvirlon::test::RowName());

// ---- captions and hints ----

struct Texts {
    const char* name;
    const char* caption;  // button, check box and label text, group box title; "" for fields
    const char* hint;     // tooltip; "" for none
};

// Prints the row by its name, so a failing caption names its control.
void PrintTo(const Texts& t, std::ostream* os) {
    *os << t.name;
}

// Picks the text a control shows by its kind. The casts are tried in order and the first that
// succeeds wins: button text, group-box title, label text, a combo box's current text, then a line
// edit's text. Any other widget gives an empty string, which matches the rows that expect "".
QString captionOf(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    return {};
}

class MainWindowTexts : public MainWindowTest, public ::testing::WithParamInterface<Texts> {};

TEST_P(MainWindowTexts, CaptionAndHintAreExact) {
    const Texts& t = GetParam();
    QWidget* w = control(t.name);
    ASSERT_NE(w, nullptr);
    // Both sides are QStrings built from UTF-8, so Cyrillic rows compare exactly, including the
    // doubled and trailing spaces in the group-box titles.
    EXPECT_EQ(captionOf(w), QString::fromUtf8(t.caption));
    EXPECT_EQ(w->toolTip(), QString::fromUtf8(t.hint));
}

// Rows with an empty caption and an empty hint still prove that the control exists and has no
// tooltip.
INSTANTIATE_TEST_SUITE_P(
    Captions, MainWindowTexts,
    ::testing::Values(
        Texts{"BitBtn1", "Файл N 1", "Выбор файла N1"},
        Texts{"ComboBox1", "", "Этот файл будет сравниваться побайтово с файлом N 2"},
        Texts{"BitBtn2", "Файл N 2", "Выбор файла N2"},
        Texts{"ComboBox2", "", "Этот файл будет сравниваться побайтово с файлом N 1"},
        Texts{"BitBtn3", "Результат", "Выбор ТЕКСТОВОГО файла (результат)"},
        Texts{"Edit1", "", "В этот ТЕКСТОВЫЙ файл будет направлен результат сравнения"},
        Texts{"BitBtn4", "Сравнить", "Вперед !  Туши фонарь - сливай воду !"},
        Texts{"CheckBox1", "ASCII",
              "Если ЭТО включено, то байт будет представлен в ASCII-символах"},
        Texts{"CheckBox2", "HEX", "Если ЭТО включено, то байт будет представлен в HEX-формате"},
        Texts{"CheckBox3", "DEC", "Если ЭТО включено, то байт будет представлен в DEC-формате"},
        Texts{"CheckBox4", "BIN", "Если ЭТО включено, то байт будет представлен в BIN-формате"},
        Texts{"CheckBox5", "Результат дублировать на экране",
              "Если результат будет большим (больше 32 Кб), то эта опция будет работать НЕ "
              "корректно. Нужно ее откючать (некогда было этим заниматься)"},
        Texts{"CheckBox6", "WIN-кириллица (или DOS-кириллица)",
              "Если ВКЛЮЧЕНО, то DOS-формат: кодовая страница 866 (актуально только для ASCII и "
              "ТЕКСТ.Файла)"},
        Texts{"SB_Clear", "", "Очистить \"Результат\""},
        Texts{"SBPauseResume", "", "Pause / Resume"}, Texts{"SB_Exit", "", "Прервать процесс"},
        Texts{"SpeedButton1", "", ""}, Texts{"SB_99Play", "", ""}, Texts{"SB_99Pause", "", ""},
        Texts{"GroupBox1", "Настройка :  ", ""}, Texts{"GroupBox2", "Дополнительно : ", ""},
        Texts{"GroupBox3", "Результат :  ", ""}, Texts{"Label14", "", ""}, Texts{"Gauge1", "", ""},
        Texts{"Animate1", "", ""}, Texts{"Memo1", "", ""}),
    kvirlon::test::RowName());

// ---- states when the window opens ----

enum class Tick { None, Ticked, Unticked };

// One expected opening state for a named control. tick is checked only for check boxes.
struct State {
    const char* name;
    bool shown;
    bool enabled;
    Tick tick;
};

void PrintTo(const State& s, std::ostream* os) {
    *os << s.name;
}

class MainWindowStates : public MainWindowTest, public ::testing::WithParamInterface<State> {};

TEST_P(MainWindowStates, ControlOpensInItsState) {
    const State& s = GetParam();
    QWidget* w = control(s.name);
    ASSERT_NE(w, nullptr);
    // isVisibleTo asks whether the control would show once the window does, which works even
    // though the shared window is never shown.
    EXPECT_EQ(w->isVisibleTo(shared.get()), s.shown);
    EXPECT_EQ(w->isEnabled(), s.enabled);
    // Tick::None skips the tick check; any other value requires the control to be a QCheckBox, and
    // the assert stops the row if it is not.
    if (s.tick != Tick::None) {
        auto* box = qobject_cast<QCheckBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), s.tick == Tick::Ticked);
    }
}

// The gauge, the animation, the pause and abort buttons and the two glyph holders open hidden but
// enabled, and all six check boxes open ticked.
INSTANTIATE_TEST_SUITE_P(
    Opening, MainWindowStates,
    ::testing::Values(
        State{"Gauge1", false, true, Tick::None}, State{"Label14", true, true, Tick::None},
        State{"GroupBox3", true, true, Tick::None}, State{"Memo1", true, true, Tick::None},
        State{"BitBtn1", true, true, Tick::None}, State{"BitBtn2", true, true, Tick::None},
        State{"BitBtn3", true, true, Tick::None}, State{"BitBtn4", true, true, Tick::None},
        State{"ComboBox1", true, true, Tick::None}, State{"ComboBox2", true, true, Tick::None},
        State{"Edit1", true, true, Tick::None}, State{"GroupBox2", true, true, Tick::None},
        State{"CheckBox1", true, true, Tick::Ticked}, State{"CheckBox2", true, true, Tick::Ticked},
        State{"CheckBox3", true, true, Tick::Ticked}, State{"CheckBox4", true, true, Tick::Ticked},
        State{"CheckBox5", true, true, Tick::Ticked}, State{"CheckBox6", true, true, Tick::Ticked},
        State{"SB_Clear", true, true, Tick::None}, State{"SBPauseResume", false, true, Tick::None},
        State{"SB_Exit", false, true, Tick::None}, State{"SpeedButton1", true, true, Tick::None},
        State{"SB_99Play", false, true, Tick::None}, State{"SB_99Pause", false, true, Tick::None},
        State{"Animate1", false, true, Tick::None}),
    kvirlon::test::RowName());

TEST_F(MainWindowTest, FieldsOpenEmptyAndProgressAtZero) {
    // Both path boxes must be editable and open with no list items and no text.
    for (QComboBox* box : {controls(*shared).ComboBox1, controls(*shared).ComboBox2}) {
        EXPECT_TRUE(box->isEditable());
        EXPECT_EQ(box->count(), 0);
        EXPECT_TRUE(box->currentText().isEmpty());
    }
    EXPECT_TRUE(controls(*shared).Edit1->text().isEmpty());
    EXPECT_FALSE(controls(*shared).Edit1->isReadOnly());
    EXPECT_EQ(controls(*shared).Memo1->lineCount(), 0);
    EXPECT_EQ(controls(*shared).Gauge1->progress(), 0);
    EXPECT_FALSE(controls(*shared).Animate1->active());
    EXPECT_EQ(controls(*shared).Animate1->currentFrame(), 0);
}

TEST(MainWindowFields, TypingInAPathFieldAddsNoListItemAndNoLengthLimit) {
    TForm1 form;
    // By default, Return in an editable QComboBox inserts the typed text as a new item. A count of
    // 0 shows that insertion is turned off, while the text itself stays as the current text.
    controls(form).ComboBox1->lineEdit()->setText(QStringLiteral("/tmp/a.bin"));
    QTest::keyClick(controls(form).ComboBox1->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(controls(form).ComboBox1->count(), 0);
    EXPECT_EQ(controls(form).ComboBox1->currentText(), QStringLiteral("/tmp/a.bin"));

    // 40,000 characters go well past QLineEdit's default maximum length of 32767, so the whole
    // text survives only if the field's limit has been raised.
    const QString longPath = QStringLiteral("/") + QString(40000, QLatin1Char('x'));
    controls(form).Edit1->setText(longPath);
    EXPECT_EQ(controls(form).Edit1->text(), longPath);
}

// ---- frame, colours, fonts ----

TEST_F(MainWindowTest, FrameIsFixedAtTheClientSizeWithoutMaximise) {
    // Current, minimum and maximum sizes are all 656 x 469, so the window cannot be resized.
    EXPECT_EQ(shared->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(shared->size(), QSize(656, 469));
    EXPECT_EQ(shared->minimumSize(), QSize(656, 469));
    EXPECT_EQ(shared->maximumSize(), QSize(656, 469));
    const Qt::WindowFlags flags = shared->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Window));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(shared->windowTitle(), QStringLiteral("Побайтное сравнение файлов"));
}

TEST_F(MainWindowTest, WindowCarriesTheProgramIcon) {
    // The icon is rendered at 32x32 with a device pixel ratio of 1.0, so it can be compared pixel
    // for pixel with the program icon whatever the screen's scaling.
    const QImage shown = shared->windowIcon()
                             .pixmap(QSize(32, 32), 1.0)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, programIconPixmap().toImage().convertToFormat(QImage::Format_ARGB32));
}

TEST_F(MainWindowTest, ButtonFaceColourSmallSansFontGreyStatusLine) {
    const QPalette pal = shared->palette();
    EXPECT_EQ(pal.color(QPalette::Window), pal.color(QPalette::Button));
    EXPECT_EQ(controls(*shared).GroupBox1->palette().color(QPalette::Window),
              pal.color(QPalette::Button));
    // QFontInfo reports the family that was actually resolved, not the one requested, so a
    // substituted font fails this check.
    EXPECT_EQ(QFontInfo(shared->font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(shared->font().pointSize(), 8);
    // CheckBox5 must use exactly the window's font.
    EXPECT_EQ(controls(*shared).CheckBox5->font(), shared->font());
    // The status label's text must be mid grey (128, 128, 128) rather than the palette's default
    // text colour.
    EXPECT_EQ(controls(*shared).Label14->palette().color(QPalette::WindowText),
              QColor(128, 128, 128));
}

TEST(MainWindowHints, HintShowsAsTooltipAlsoWhileAnotherWindowIsActive) {
    TForm1 form;
    // The hint must appear even while another window is active, so the form is shown and a second
    // top-level window is made active before the mouse moves.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWidget other;
    other.move(700, 500);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(form.isActiveWindow());

    // The mouse rests at 40,12 inside BitBtn4, and the tooltip has up to three seconds to appear.
    QTest::mouseMove(controls(form).BitBtn4, QPoint(40, 12));
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_EQ(QToolTip::text().toStdString(), "Вперед !  Туши фонарь - сливай воду !");
    // The tooltip belongs to the whole application, so hiding it keeps it from carrying over into
    // later tests.
    QToolTip::hideText();
}

// ---- bevels ----

struct Bevels {
    const char* name;
    // A raised bevel is light on its top and left lines and dark on its bottom and right lines; a
    // lowered bevel is the reverse.
    bool outerRaised;
    bool innerRaised;
};

void PrintTo(const Bevels& b, std::ostream* os) {
    *os << b.name;
}

class PanelBevels : public MainWindowTest, public ::testing::WithParamInterface<Bevels> {};

TEST_P(PanelBevels, OuterAndInnerOnePixelBevels) {
    QWidget* panel = control(GetParam().name);
    ASSERT_NE(panel, nullptr);
    const QImage image = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb light = panel->palette().color(QPalette::Light).rgb();
    const QRgb dark = panel->palette().color(QPalette::Dark).rgb();
    // r and b are the last column and row of the grab. The outer bevel lies on rows and columns 0
    // and r or b, and the inner bevel lies one pixel further in.
    const int r = image.width() - 1;
    const int b = image.height() - 1;
    const QRgb outerTop = GetParam().outerRaised ? light : dark;
    const QRgb outerBottom = GetParam().outerRaised ? dark : light;
    const QRgb innerTop = GetParam().innerRaised ? light : dark;
    const QRgb innerBottom = GetParam().innerRaised ? dark : light;
    // Middles of the four lines of each bevel, then the corners where they meet.
    EXPECT_EQ(image.pixel(r / 2, 0), outerTop);
    EXPECT_EQ(image.pixel(0, b / 2), outerTop);
    EXPECT_EQ(image.pixel(r / 2, b), outerBottom);
    EXPECT_EQ(image.pixel(r, b / 2), outerBottom);
    EXPECT_EQ(image.pixel(r / 2, 1), innerTop);
    EXPECT_EQ(image.pixel(1, b / 2), innerTop);
    EXPECT_EQ(image.pixel(r / 2, b - 1), innerBottom);
    EXPECT_EQ(image.pixel(r - 1, b / 2), innerBottom);
    // The top-left and bottom-right corners take the colours of their own lines. The top-right
    // corner must take the bottom colour, so the right line runs up to the very top.
    EXPECT_EQ(image.pixel(0, 0), outerTop);
    EXPECT_EQ(image.pixel(r, b), outerBottom);
    EXPECT_EQ(image.pixel(r, 0), outerBottom);
}

// Panels 1 to 3 have a raised outer bevel and a lowered inner one; Panel5 has both lowered.
INSTANTIATE_TEST_SUITE_P(Panels, PanelBevels,
                         ::testing::Values(Bevels{"Panel1", true, false},
                                           Bevels{"Panel2", true, false},
                                           Bevels{"Panel3", true, false},
                                           Bevels{"Panel5", false, false}),
                         kvirlon::test::RowName());

// ---- keyboard ----

TEST(MainWindowKeyboard, TabWalksTheControlsInTheirOrder) {
    // The pause and abort buttons join between BitBtn3 and BitBtn4 while a
    // run shows them (tests/app).
    const QStringList order = {"Memo1",        "ComboBox1", "BitBtn1",   "ComboBox2", "BitBtn2",
                               "CheckBox1",    "CheckBox2", "CheckBox3", "CheckBox4", "Edit1",
                               "BitBtn3",      "BitBtn4",   "SB_Clear",  "CheckBox5", "CheckBox6",
                               "SpeedButton1", "Memo1"};
    // The named control the focus is in (a combo box's line edit counts as the box).
    const auto focused = [&]() -> QString {
        // Walks up from the focus widget to the first ancestor whose name is in the order list, so
        // a combo box's inner line edit counts as the box. If no ancestor is in the list, the
        // result is "(none)".
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (order.contains(w->objectName())) return w->objectName();
        return QStringLiteral("(none)");
    };
    TForm1 form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Focus starts on Memo1 and the list ends on Memo1 again, so the 16 Tab presses also prove
    // that Tab wraps from SpeedButton1 back to the start.
    controls(form).Memo1->setFocus(Qt::OtherFocusReason);
    QStringList walked = {focused()};
    for (int i = 1; i < order.size(); ++i) {
        // Each Tab goes to whichever widget holds the focus at that moment, so the walk follows
        // the real focus chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << focused();
    }
    EXPECT_EQ(walked, order);
}

// F3 asks for the difference viewer over the fields' paths (trimmed, as a
// run takes them) at offset 0; a difference line of the pane at its offset.
TEST(MainWindowViewer, F3AndThePaneAskForTheViewer) {
    TForm1 form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Spaces around the first path test that the request uses the trimmed text, and the Cyrillic
    // second path must come through in the std::string unchanged.
    controls(form).ComboBox1->setEditText(QStringLiteral("  /data/one.bin "));
    controls(form).ComboBox2->setEditText(QStringLiteral("/data/два.bin"));
    // The tick of CheckBox6 must reach the viewer request as the dos866 flag.
    controls(form).CheckBox6->setChecked(true);
    struct Asked {
        std::string path1, path2;
        qulonglong offset;
        bool dos866;
    };
    std::vector<Asked> asked;
    // Each viewRequested emission is recorded in order, so the F3 request is asked[0] and the
    // pane's request is asked[1].
    QObject::connect(
        &form, &TForm1::viewRequested,
        [&](const std::string& p1, const std::string& p2, qulonglong offset, bool dos866) {
            asked.push_back({p1, p2, offset, dos866});
        });
    controls(form).Memo1->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    // Adds a difference line at offset 0x1234 and refreshes the pane. Emitting diffActivated
    // directly then plays the part of the user activating that line.
    controls(form).Memo1->addDiff(0x1234, 1, 2, kvirlon::Representations{});
    controls(form).Memo1->refreshNow();
    emit controls(form).Memo1->diffActivated(0x1234);
    // Exactly two requests must arrive. F3 asks at offset 0 with the trimmed paths and the tick,
    // and the pane asks at the offset of its line.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].path1, "/data/one.bin");
    EXPECT_EQ(asked[0].path2, "/data/два.bin");
    EXPECT_EQ(asked[0].offset, 0u);
    EXPECT_TRUE(asked[0].dos866);
    EXPECT_EQ(asked[1].offset, 0x1234u);
}

TEST_F(MainWindowTest, GlyphHoldersAnimationAndPanelsTakeNoFocus) {
    // Glyph holders, the animation, the gauge, the status label, the panels and the group boxes
    // must never be Tab stops.
    for (const char* name : {"SB_99Play", "SB_99Pause", "Animate1", "Gauge1", "Label14", "Panel1",
                             "Panel2", "Panel3", "Panel5", "GroupBox1", "GroupBox2", "GroupBox3"}) {
        QWidget* w = control(name);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->focusPolicy() & Qt::TabFocus) << name;
    }
}

// ---- glyphs ----

struct ButtonPicture {
    const char* name;
    const char* const* xpm;
};

void PrintTo(const ButtonPicture& b, std::ostream* os) {
    *os << b.name;
}

class MainWindowGlyphs : public MainWindowTest,
                         public ::testing::WithParamInterface<ButtonPicture> {};

TEST_P(MainWindowGlyphs, ButtonCarriesItsPicture) {
    QWidget* w = control(GetParam().name);
    ASSERT_NE(w, nullptr);
    // A default Glyph stays null when the widget is neither a BitBtn nor a SpeedButton, and the
    // next assert stops the row in that case.
    Glyph glyph;
    if (auto* b = qobject_cast<BitBtn*>(w))
        glyph = b->glyph();
    else if (auto* s = qobject_cast<SpeedButton*>(w))
        glyph = s->glyph();
    ASSERT_FALSE(glyph.isNull());
    // The glyph must equal one built from the row's XPM data.
    EXPECT_EQ(glyph, Glyph(GetParam().xpm));
    // The button icon's disabled 16x16 pixmap must match the image the glyph makes for its
    // disabled state, so a greyed-out button shows the glyph's own disabled look.
    const QImage disabled = static_cast<QAbstractButton*>(w)
                                ->icon()
                                .pixmap(QSize(16, 16), 1.0, QIcon::Disabled)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(disabled, glyph.disabledImage());
}

// The three file buttons share one picture, and SBPauseResume opens with the same pause picture as
// SB_99Pause.
INSTANTIATE_TEST_SUITE_P(Buttons, MainWindowGlyphs,
                         ::testing::Values(ButtonPicture{"BitBtn1", pixelart::sheetXpm},
                                           ButtonPicture{"BitBtn2", pixelart::sheetXpm},
                                           ButtonPicture{"BitBtn3", pixelart::sheetXpm},
                                           ButtonPicture{"BitBtn4", pixelart::filmXpm},
                                           ButtonPicture{"SB_Clear", pixelart::brushXpm},
                                           ButtonPicture{"SpeedButton1", pixelart::questionXpm},
                                           ButtonPicture{"SB_Exit", pixelart::prohibitionXpm},
                                           ButtonPicture{"SB_99Play", pixelart::playXpm},
                                           ButtonPicture{"SB_99Pause", pixelart::pauseXpm},
                                           ButtonPicture{"SBPauseResume", pixelart::pauseXpm}),
                         kvirlon::test::RowName());

// ---- dialogs and timer ----

// The descriptions of a dialog's filters, without their patterns.
QStringList descriptions(const QFileDialog* dialog) {
    QStringList out;
    // Keeps the part of each filter before its first '(', trimmed; a filter with no '(' is kept
    // whole.
    for (const QString& filter : dialog->nameFilters())
        out << filter.section(QLatin1Char('('), 0, 0).trimmed();
    return out;
}

TEST_F(MainWindowTest, OpenDialogTitleFiltersAndOptions) {
    // makeOD1 hands over a new dialog in a unique_ptr, so each test owns its own dialog and
    // destroys it at the end of its scope.
    const std::unique_ptr<QFileDialog> dialog = shared->makeOD1(QDir::tempPath());
    QFileDialog* od = dialog.get();
    EXPECT_EQ(od->objectName(), QStringLiteral("OD1"));
    EXPECT_EQ(od->windowTitle(), QStringLiteral("Открыть файл для сравнения"));
    EXPECT_EQ(od->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(od->fileMode(), QFileDialog::ExistingFile);
    // QStringList equality compares entry by entry, so the order of the filters is checked as well
    // as their names.
    EXPECT_EQ(descriptions(od),
              QStringList({"Все файлы", "EXE-модули", "COM-модули", "DLL-модули"}));
    // The filter box lists descriptions only; the first one is selected.
    EXPECT_EQ(od->selectedNameFilter().toStdString(), "Все файлы");
    // The open dialog adds no suffix, accepts only an existing file, and has no read-only option
    // set.
    EXPECT_TRUE(od->defaultSuffix().isEmpty());
    EXPECT_TRUE(od->isSizeGripEnabled());
    EXPECT_FALSE(od->testOption(QFileDialog::ReadOnly));
}

TEST_F(MainWindowTest, SaveDialogTitleFiltersSuffixAndOverwriteQuestion) {
    const std::unique_ptr<QFileDialog> dialog = shared->makeSD1(QDir::tempPath());
    QFileDialog* sd = dialog.get();
    EXPECT_EQ(sd->objectName(), QStringLiteral("SD1"));
    EXPECT_EQ(sd->windowTitle(), QStringLiteral("Сохранить результат в ТЕКСТОВЫЙ файл"));
    EXPECT_EQ(sd->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(descriptions(sd), QStringList({"Текстовые файлы", "Все файлы"}));
    EXPECT_EQ(sd->selectedNameFilter().toStdString(), "Текстовые файлы");
    // "TXT" in upper case is added to a name typed without an extension, as the next test shows.
    EXPECT_EQ(sd->defaultSuffix(), QStringLiteral("TXT"));
    // With DontConfirmOverwrite left unset, the dialog asks before it replaces an existing file.
    EXPECT_FALSE(sd->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(sd->isSizeGripEnabled());
}

TEST(MainWindowDialogs, SaveDialogAddsTxtToANameWithoutExtension) {
    // A fresh temporary directory gives a known folder, so the full expected path can be built
    // from it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TForm1 form;
    const std::unique_ptr<QFileDialog> sd = form.makeSD1(dir.path());
    // A bare name is resolved against the dialog's directory, and the default suffix turns
    // "report" into "report.TXT".
    sd->selectFile(QStringLiteral("report"));
    ASSERT_EQ(sd->selectedFiles().size(), 1);
    EXPECT_EQ(sd->selectedFiles().first(), dir.filePath(QStringLiteral("report.TXT")));
}

// Both dialogs open larger than the window, with the detailed list's columns
// no narrower than their titles and all of them in view side by side.
TEST(MainWindowDialogs, FileDialogsAreSizedForTheirContent) {
    TForm1 form;
    form.show();
    std::unique_ptr<QFileDialog> dialogs[] = {form.makeOD1(QDir::tempPath()),
                                              form.makeSD1(QDir::tempPath())};
    for (const std::unique_ptr<QFileDialog>& dialog : dialogs) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        // The detailed view is switched on before showing, so the header with all its columns is
        // laid out.
        dialog->setViewMode(QFileDialog::Detail);
        dialog->show();
        EXPECT_GT(dialog->width(), form.width());
        // The lookup needs the non-native QFileDialog's own tree view, named "treeView"; if it is
        // missing, the assert ends this dialog's check.
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        const QHeaderView* header = view->header();
        // Each column must be at least its size hint, so no title is cut off. The header's total
        // length must fit in the viewport, so all columns are visible together without scrolling.
        for (int column = 0; column < header->count(); ++column)
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
                << "column " << column;
        EXPECT_LE(header->length(), view->viewport()->width());
        dialog->hide();
    }
}

struct FilterCase {
    const char* name;
    bool saveDialog;
    int filter;
    const char* fileName;
    bool matches;
};

void PrintTo(const FilterCase& f, std::ostream* os) {
    *os << f.name;
}

class DialogFilters : public MainWindowTest, public ::testing::WithParamInterface<FilterCase> {};

// Matches the name against the filter's wildcard patterns the way the file
// dialog lists files. The match itself is case-sensitive, as on this
// platform's file systems: the patterns have to cover the letter cases.
TEST_P(DialogFilters, NameMatchesFilterPatterns) {
    const FilterCase& c = GetParam();
    const std::unique_ptr<QFileDialog> dialog =
        c.saveDialog ? shared->makeSD1(QDir::tempPath()) : shared->makeOD1(QDir::tempPath());
    // value() gives an empty string for an index past the end. That string then fails the pattern
    // match below instead of reading out of range.
    const QString filter = dialog->nameFilters().value(c.filter);
    // Captures the text inside the bracket pair at the very end of the filter; for example, "Name
    // (*.a *.B)" yields "*.a *.B".
    const QRegularExpression form(QStringLiteral("^.*\\(([^()]*)\\)$"));
    const QRegularExpressionMatch parts = form.match(filter);
    ASSERT_TRUE(parts.hasMatch()) << filter.toStdString();
    bool matched = false;
    // Each space-separated pattern becomes a case-sensitive wildcard expression anchored to the
    // whole name, and the name matches if any pattern does.
    for (const QString& pattern : parts.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        matched |= QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive)
                       .match(QString::fromLatin1(c.fileName))
                       .hasMatch();
    EXPECT_EQ(matched, c.matches) << filter.toStdString() << " / " << c.fileName;
}

// The rows check that upper, lower and mixed letter cases are each covered, and that only the
// final extension counts: "prog.exe.txt" and a bare "exe" must not match. The all-files filters
// must also accept names with no dot, several dots, or a leading dot.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DialogFilters,
    ::testing::Values(FilterCase{"AllFilesNameWithoutDot", false, 0, "README", true},
                      FilterCase{"AllFilesSeveralDots", false, 0, "a.tar.gz", true},
                      FilterCase{"AllFilesLeadingDot", false, 0, ".profile", true},
                      FilterCase{"ExeUpper", false, 1, "PROG.EXE", true},
                      FilterCase{"ExeLowerExtension", false, 1, "PROG.exe", true},
                      FilterCase{"ExeMixed", false, 1, "prog.Exe", true},
                      FilterCase{"ExeOtherExtension", false, 1, "prog.com", false},
                      FilterCase{"ExeOnlyInTheMiddle", false, 1, "prog.exe.txt", false},
                      FilterCase{"ExeWithoutDot", false, 1, "exe", false},
                      FilterCase{"ComMixed", false, 2, "cmd.CoM", true},
                      FilterCase{"ComOtherExtension", false, 2, "cmd.dll", false},
                      FilterCase{"DllLower", false, 3, "lib.dll", true},
                      FilterCase{"DllUpper", false, 3, "LIB.DLL", true},
                      FilterCase{"DllOtherExtension", false, 3, "lib.exe", false},
                      FilterCase{"SaveTextUpper", true, 0, "RESULT.TXT", true},
                      FilterCase{"SaveTextLower", true, 0, "result.txt", true},
                      FilterCase{"SaveTextNoExtension", true, 0, "result", false},
                      FilterCase{"SaveAllFilesNoExtension", true, 1, "result", true}),
    kvirlon::test::RowName());

TEST_F(MainWindowTest, TimerTicksEveryHalfSecondButIsNotRunning) {
    // Timer1 is a public member, so it is read directly rather than found with findChild.
    EXPECT_EQ(shared->Timer1->objectName(), QStringLiteral("Timer1"));
    EXPECT_EQ(shared->Timer1->interval(), 500);
    // The timer repeats every 500 ms but is not running when the window opens. Its parent is the
    // window, so Qt deletes it along with the window.
    EXPECT_FALSE(shared->Timer1->isActive());
    EXPECT_FALSE(shared->Timer1->isSingleShot());
    EXPECT_EQ(shared->Timer1->parent(), shared.get());
}

}  // namespace
