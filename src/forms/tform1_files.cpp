// The main window's paths from outside: files dropped on it, and paths
// given on the command line or handed over by a second start.
#include <utility>

#include "filedrop.h"
#include "tform1.h"

void TForm1::acceptFileDrops() {
    new FileDrop(*this, {ComboBox1, ComboBox2, Edit1},
                 [this](int index, const QString& path) { fillField(index, path); });
}

void TForm1::fillField(int index, const QString& path) {
    switch (index) {
        case 0:
            ComboBox1->setEditText(path);
            break;
        case 1:
            ComboBox2->setEditText(path);
            break;
        default:
            Edit1->setText(path);
            break;
    }
}

void TForm1::takeFiles(const QStringList& paths) {
    for (int i = 0; i < paths.size() && i < 3; ++i) fillField(i, paths[i]);
}

void TForm1::takeFilesToFront(const QStringList& paths) {
    takeFiles(paths);
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void TForm1::nameForScreenReaders() {
    // A path field is named by its picker's caption; buttons and check boxes
    // by their captions; icon-only buttons by their hints. Every hint is the
    // description.
    const std::pair<QWidget*, QString> names[] = {
        {ComboBox1, BitBtn1->text()},
        {ComboBox2, BitBtn2->text()},
        {Edit1, BitBtn3->text()},
        {SB_Clear, SB_Clear->toolTip()},
        {SBPauseResume, SBPauseResume->toolTip()},
        {SB_Exit, SB_Exit->toolTip()},
        {SpeedButton1, QStringLiteral("О программе")},
        // Each group by its own title, not by the group it stands in.
        {GroupBox1, GroupBox1->title().trimmed()},
        {GroupBox2, GroupBox2->title().trimmed()},
        {GroupBox3, GroupBox3->title().trimmed()},
        // Controls that are never shown or only decorate carry their own
        // names, not the title of the group they stand in.
        {SB_99Play, QStringLiteral("Образец значка «продолжить» (не показывается)")},
        {SB_99Pause, QStringLiteral("Образец значка «пауза» (не показывается)")},
        {Animate1, QStringLiteral("Анимация поиска")},
        {Gauge1, QStringLiteral("Ход сравнения")},
    };
    for (const auto& [widget, name] : names) widget->setAccessibleName(name);
    for (QWidget* widget : findChildren<QWidget*>())
        if (!widget->toolTip().isEmpty()) widget->setAccessibleDescription(widget->toolTip());
    // A button with a key names it in its description (Pause and Escape are
    // window shortcuts that click their buttons, the others the buttons' own).
    const std::pair<QAbstractButton*, QKeySequence> keys[] = {
        {SBPauseResume, QKeySequence(Qt::Key_Pause)},
        {SB_Exit, QKeySequence(Qt::Key_Escape)},
        {SB_Clear, SB_Clear->shortcut()},
        {SpeedButton1, SpeedButton1->shortcut()},
    };
    for (const auto& [button, key] : keys)
        button->setAccessibleDescription(
            QStringLiteral("%1 (клавиша %2)")
                .arg(button->toolTip().isEmpty() ? button->accessibleName() : button->toolTip(),
                     key.toString(QKeySequence::PortableText)));
    // The line edit inside a path field, where the typing happens and whose
    // text a screen reader reads, carries the field's name and hint as well.
    for (QComboBox* field : {ComboBox1, ComboBox2}) {
        field->lineEdit()->setAccessibleName(field->accessibleName());
        field->lineEdit()->setAccessibleDescription(field->toolTip());
    }
}
