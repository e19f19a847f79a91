// The file pickers, the option check boxes, the clear button and the About
// button.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>

#include "formcontrols.h"
#include "formfixture.h"
#include "plainfileicons.h"
#include "reportlines.h"
#include "rowname.h"
#include "taboutbox.h"

using namespace reportlines;

namespace {

struct PickerCase {
    const char* name;
    int field;  // 1: ComboBox1 with BitBtn1, 2: ComboBox2 with BitBtn2, 3: Edit1 with BitBtn3
    friend void PrintTo(const PickerCase& c, std::ostream* os) { *os << c.name; }
};

// Lets one test body drive each of the three pickers. combo() is nullptr for the result field
// Edit1, and every helper below branches on that.
class FormPicker : public FormFixture, public ::testing::WithParamInterface<PickerCase> {
protected:
    QAbstractButton* button() const {
        switch (GetParam().field) {
            case 1:
                return controls(*form).BitBtn1;
            case 2:
                return controls(*form).BitBtn2;
            default:
                return controls(*form).BitBtn3;
        }
    }
    QComboBox* combo() const {
        switch (GetParam().field) {
            case 1:
                return controls(*form).ComboBox1;
            case 2:
                return controls(*form).ComboBox2;
            default:
                return nullptr;
        }
    }
    // Combo fields expect the dialog named OD1, and the result field expects the one named SD1.
    QString expectedDialog() const { return combo() ? "OD1" : "SD1"; }
    QString text() const {
        return combo() ? combo()->currentText() : controls(*form).Edit1->text();
    }
    void setText(const QString& t) {
        if (combo())
            combo()->setEditText(t);
        else
            controls(*form).Edit1->setText(t);
    }
    // Empty for the result field: the loop condition fails at once when combo() is nullptr.
    QStringList items() const {
        QStringList list;
        for (int i = 0; combo() && i < combo()->count(); ++i) list << combo()->itemText(i);
        return list;
    }
};

}  // namespace

// The text has spaces around it, yet the dialog must open in sub with sub/a.bin selected, so the
// path is trimmed first. For combo fields, each chosen path goes to the front of the list, and a
// duplicate is added again. The result field adds nothing to either combo list.
TEST_P(FormPicker, OpensOnTheTrimmedPathAndTakesTheChosenOne) {
    open();
    std::filesystem::create_directory(path("sub"));
    const QString sub = QString::fromStdString(path("sub"));
    setText("  " + sub + "/a.bin ");
    QString shown;
    QString shownFolder;
    QStringList shownFile;
    dialog = [&](QFileDialog& d) {
        shown = d.objectName();
        shownFolder = d.directory().absolutePath();
        shownFile = d.selectedFiles();
        return std::optional<QString>(QStringLiteral("/chosen/x.bin"));
    };
    click(button());
    EXPECT_EQ(shown, expectedDialog());
    EXPECT_EQ(shownFolder, sub);
    EXPECT_EQ(shownFile, QStringList({sub + "/a.bin"}));
    EXPECT_EQ(text(), QStringLiteral("/chosen/x.bin"));
    if (combo()) {
        EXPECT_EQ(items(), QStringList({QStringLiteral("/chosen/x.bin")}));
        click(button());
        EXPECT_EQ(items(),
                  QStringList({QStringLiteral("/chosen/x.bin"), QStringLiteral("/chosen/x.bin")}))
            << "a path picked twice stands twice";
        dialog = [](QFileDialog&) { return std::optional<QString>(QStringLiteral("/other")); };
        click(button());
        EXPECT_EQ(items().first(), QStringLiteral("/other")) << "the newest pick comes first";
        EXPECT_EQ(text(), QStringLiteral("/other"));
    } else {
        EXPECT_EQ(controls(*form).ComboBox1->count() + controls(*form).ComboBox2->count(), 0);
    }
}

// The saved lists are written first, so each combo has items to compare. A dialog that returns no
// path leaves the text, spaces included, and the list as they were.
TEST_P(FormPicker, CancelChangesNothing) {
    write("Files1.ini", "old1\r\n");
    write("Files2.ini", "old2\r\n");
    open();
    setText(QStringLiteral("  /some where/a.bin  "));
    const QStringList before = items();
    bool asked = false;
    dialog = [&](QFileDialog&) {
        asked = true;
        return std::optional<QString>();
    };
    click(button());
    EXPECT_TRUE(asked);
    EXPECT_EQ(text(), QStringLiteral("  /some where/a.bin  "));
    EXPECT_EQ(items(), before);
}

// A name without a folder does not move the dialog, which on its first opening stands in the
// working folder.
TEST_P(FormPicker, BareNameKeepsTheDialogsFolder) {
    open();
    setText(QStringLiteral(" a.bin"));
    QString shownFolder;
    dialog = [&](QFileDialog& shown) {
        shownFolder = shown.directory().absolutePath();
        return std::optional<QString>();
    };
    click(button());
    EXPECT_EQ(shownFolder, QDir::currentPath()) << "the first time: the working folder";
}

// What the dialog shows for the field's text: its folder and its name box.
TEST_P(FormPicker, DialogFollowsTheFieldsText) {
    open();
    std::filesystem::create_directory(path("sub"));
    write("sub/a.bin", "a");
    const QString sub = QString::fromStdString(path("sub"));
    struct Shown {
        QString folder, name;
        QStringList files;
    };
    // Sets the field and opens the picker. It records the dialog's folder, its selected files and
    // the text of the child named fileNameEdit, or "?" when no such child exists.
    const auto pickWith = [&](const QString& fieldText) {
        setText(fieldText);
        Shown shown;
        dialog = [&](QFileDialog& d) {
            auto* box = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            shown = {d.directory().absolutePath(), box ? box->text() : QStringLiteral("?"),
                     d.selectedFiles()};
            return std::optional<QString>();
        };
        click(button());
        return shown;
    };
    // For a path whose folders do not exist, the dialog goes to the nearest existing folder up the
    // path: "/" for /nonexistent/dir, sub for sub/no/such. The name box keeps the whole path as
    // typed.
    const struct {
        QString text, folder, name;
    } rows[] = {
        {" " + sub + "/a.bin ", sub, sub + "/a.bin"},                    // an existing file
        {sub + "/new.bin", sub, sub + "/new.bin"},                       // not there yet
        {QStringLiteral("/nonexistent/dir/x.bin"), QStringLiteral("/"),  // the leading "/" stays;
         QStringLiteral("/nonexistent/dir/x.bin")},                      // nearest folder
        {sub + "/no/such/x.bin", sub, sub + "/no/such/x.bin"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        const Shown shown = pickWith(row.text);
        EXPECT_EQ(shown.folder, row.folder);
        EXPECT_EQ(shown.name, row.name);
        EXPECT_EQ(shown.files, QStringList({row.name}));
    }
    // Emptied after a pick: the name box is empty and no earlier file stays
    // chosen, so confirming cannot bring back a name the user removed.
    for (const QString& emptied : {QString(), QStringLiteral("   ")}) {
        // Picking sub/a.bin first leaves a file chosen. The empty or all-space text that follows
        // must clear that choice rather than keep it.
        pickWith(sub + "/a.bin");
        const Shown shown = pickWith(emptied);
        EXPECT_EQ(shown.name, QString());
        EXPECT_FALSE(shown.files.contains(sub + "/a.bin")) << shown.files.join(',').toStdString();
        EXPECT_EQ(shown.folder, sub) << "a name without a folder leaves the dialog's folder";
    }
}

// The dialog exists only while its picker runs: made when the button is
// pressed, with the list's plain icons and types, and destroyed after use, so
// no folder is listed or watched while no dialog is open. Each dialog opens
// again where it was left; the other one keeps its own folder.
TEST_P(FormPicker, DialogExistsOnlyWhileItIsOpen) {
    // Counts the form's dialog children before, during and after a pick. The second pick, with a
    // bare name, must reopen in sub, where the first pick left it.
    open();
    EXPECT_TRUE(form->findChildren<QFileDialog*>().isEmpty()) << "a dialog at start";
    std::filesystem::create_directory(path("sub"));
    const QString sub = QString::fromStdString(path("sub"));
    int during = 0;
    bool plainIcons = false;
    QString leftIn;
    dialog = [&](QFileDialog& d) {
        during = static_cast<int>(form->findChildren<QFileDialog*>().size());
        plainIcons = dynamic_cast<const PlainFileIcons*>(d.iconProvider()) != nullptr;
        leftIn = d.directory().absolutePath();
        return std::optional<QString>();
    };
    setText(sub + "/a.bin");
    click(button());
    EXPECT_EQ(during, 1);
    EXPECT_TRUE(plainIcons);
    EXPECT_EQ(leftIn, sub);
    EXPECT_TRUE(form->findChildren<QFileDialog*>().isEmpty()) << "the dialog outlived its pick";

    setText(QStringLiteral("a.bin"));
    click(button());
    EXPECT_EQ(leftIn, sub) << "opens again where it was left";
    // The other kind of dialog has not been anywhere yet.
    QAbstractButton* other =
        GetParam().field == 3 ? controls(*form).BitBtn1 : controls(*form).BitBtn3;
    // The other picker's field gets a bare name, so its dialog stays in its own folder instead of
    // following the field. Fields 1 and 2 share one kind of dialog, so field 3 is paired with
    // BitBtn1 and the others with BitBtn3.
    if (GetParam().field == 3)
        controls(*form).ComboBox1->setEditText(QStringLiteral("a.bin"));
    else
        controls(*form).Edit1->setText(QStringLiteral("a.bin"));
    click(other);
    EXPECT_EQ(leftIn, QDir::currentPath());
    EXPECT_TRUE(form->findChildren<QFileDialog*>().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(FormCommands, FormPicker,
                         ::testing::Values(PickerCase{"BitBtn1", 1}, PickerCase{"BitBtn2", 2},
                                           PickerCase{"BitBtn3", 3}),
                         kvirlon::test::RowName());

// Enter with the keypad modifier on the focused compare button starts a run. With all three paths
// empty, the run ends in an error box and the button is enabled again.
TEST_F(FormFixture, EnterOnTheFocusedCompareButtonStartsTheRun) {
    open();
    fields("", "", "");
    controls(*form).BitBtn4->setFocus();
    QTest::keyClick(controls(*form).BitBtn4, Qt::Key_Enter, Qt::KeypadModifier);
    waitForRunEnd();
    ASSERT_FALSE(boxes.events.isEmpty()) << "the run's check of the empty paths shows its box";
    EXPECT_TRUE(boxes.events.last().startsWith(QStringLiteral("error:")))
        << boxes.events.join('|').toStdString();
    EXPECT_TRUE(controls(*form).BitBtn4->isEnabled());
}

// Ticking CheckBox1 disables CheckBox6 and unticking it enables CheckBox6 again; the tick on
// CheckBox6 survives both.
TEST_F(FormFixture, AsciiOptionEnablesTheCodePageOptionAndKeepsItsTick) {
    open();
    click(controls(*form).CheckBox1);
    EXPECT_FALSE(controls(*form).CheckBox6->isEnabled());
    EXPECT_TRUE(controls(*form).CheckBox6->isChecked());
    click(controls(*form).CheckBox1);
    EXPECT_TRUE(controls(*form).CheckBox6->isEnabled());
    EXPECT_TRUE(controls(*form).CheckBox6->isChecked());
}

// Clear first puts two lines, header and rule, in the pane, so the emptying by CheckBox5 can be
// seen. Showing the pane again brings back GroupBox3 and SB_Clear but leaves the pane empty.
TEST_F(FormFixture, PaneOptionHidesAndEmptiesThePaneAndShowsItEmptyAgain) {
    open();
    click(controls(*form).SB_Clear);
    ASSERT_EQ(controls(*form).Memo1->lineCount(), 2);
    click(controls(*form).CheckBox5);
    EXPECT_EQ(controls(*form).Memo1->lineCount(), 0);
    EXPECT_FALSE(controls(*form).GroupBox3->isVisible());
    EXPECT_FALSE(controls(*form).SB_Clear->isVisible());
    EXPECT_TRUE(controls(*form).Panel5->isVisible());
    click(controls(*form).CheckBox5);
    EXPECT_TRUE(controls(*form).GroupBox3->isVisible());
    EXPECT_TRUE(controls(*form).SB_Clear->isVisible());
    EXPECT_EQ(controls(*form).Memo1->lineCount(), 0) << "no header until the next clear or run";
}

// With CheckBox2 unticked, the header and rule follow a Representations with hex off, and the
// earlier line is gone.
TEST_F(FormFixture, ClearPutsTheHeaderOfTheCurrentTicksAndItsRule) {
    open();
    controls(*form).Memo1->addLine("old line");
    click(
        controls(*form).CheckBox2);  // HEX off; ASCII and 866 stay ticked: the pane is never in 866
    kvirlon::Representations noHex;
    noHex.hex = false;
    click(controls(*form).SB_Clear);
    EXPECT_EQ(paneLines(), pane({{header(noHex)}, {rule(noHex)}}));
}

// Each diff line has 65 characters plus a break, and the last line has no break. Ctrl+A therefore
// selects 66000 × 66 − 1 = 4 355 999 characters, the figure in the box, above
// ResultPane::kMaxCopyLength. The box groups digits with no-break spaces.
TEST_F(FormFixture, CopyOfTooLargeASelectionSaysSoInABox) {
    open();
    for (int i = 0; i < 66'000; ++i)
        controls(*form).Memo1->addDiff(static_cast<std::uint64_t>(i), 1, 2, {});
    const qulonglong length = controls(*form).Memo1->lineCount() * 66 - 1;  // 65 characters a line
    ASSERT_GT(length, static_cast<qulonglong>(ResultPane::kMaxCopyLength));
    // A known clipboard text shows that the refused copy wrote nothing. The selection itself is
    // kept.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(controls(*form).Memo1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(controls(*form).Memo1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(boxes.events,
              QStringList{QStringLiteral("plain:Выделено слишком много для буфера обмена: "
                                         "4\u00A0355\u00A0999 знаков, а можно не больше "
                                         "2\u00A0097\u00A0152. Выделите часть поменьше или "
                                         "откройте файл результата.")});
    EXPECT_EQ(controls(*form).Memo1->selectionLength(), length);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

// The click returns only after the box closes. The check therefore runs from a timer 100 ms in,
// inside the box's own loop, and then rejects the box.
TEST_F(FormFixture, AboutButtonShowsTheAboutBoxModally) {
    open();
    TAboutBox about;
    form->setAboutBox(&about);
    bool wasModal = false;
    QTimer::singleShot(100, [&] {
        wasModal = QApplication::activeModalWidget() == &about;
        about.reject();
    });
    click(controls(*form).SpeedButton1);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(about.isVisible());
}
