// The main window's paths from outside: files dropped on it, and paths
// given on the command line or handed over by a second start.
#include <utility>

#include "filedrop.h"
#include "tform1.h"
#include "ui_tform1.h"

void TForm1::acceptFileDrops() {
    new FileDrop(*this, {ui_->ComboBox1, ui_->ComboBox2, ui_->Edit1},
                 [this](int index, const QString& path) { fillField(index, path); });
}

void TForm1::fillField(int index, const QString& path) {
    switch (index) {
        case 0:
            ui_->ComboBox1->setEditText(path);
            break;
        case 1:
            ui_->ComboBox2->setEditText(path);
            break;
        default:
            ui_->Edit1->setText(path);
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
        {ui_->ComboBox1, ui_->BitBtn1->text()},
        {ui_->ComboBox2, ui_->BitBtn2->text()},
        {ui_->Edit1, ui_->BitBtn3->text()},
        {ui_->SB_Clear, ui_->SB_Clear->toolTip()},
        // Its hint is English: the reader gets the same in Russian.
        {ui_->SBPauseResume, QStringLiteral("Пауза / продолжить")},
        // The scrolling greeting is the label's text, not its name: a name
        // that changed every half second would be read out every time.
        {ui_->Label14, QStringLiteral("Строка состояния")},
        {ui_->SB_Exit, ui_->SB_Exit->toolTip()},
        {ui_->SpeedButton1, QStringLiteral("О программе")},
        // Each group by its own title, not by the group it stands in.
        {ui_->GroupBox1, ui_->GroupBox1->title().trimmed()},
        {ui_->GroupBox2, ui_->GroupBox2->title().trimmed()},
        {ui_->GroupBox3, ui_->GroupBox3->title().trimmed()},
        // Controls that are never shown or only decorate carry their own
        // names, not the title of the group they stand in.
        {ui_->SB_99Play, QStringLiteral("Образец значка «продолжить» (не показывается)")},
        {ui_->SB_99Pause, QStringLiteral("Образец значка «пауза» (не показывается)")},
        {ui_->Animate1, QStringLiteral("Анимация поиска")},
        {ui_->Gauge1, QStringLiteral("Ход сравнения")},
    };
    for (const auto& [widget, name] : names) widget->setAccessibleName(name);
    for (QWidget* widget : findChildren<QWidget*>())
        if (!widget->toolTip().isEmpty()) widget->setAccessibleDescription(widget->toolTip());
    // A button with a key names it in its description (Pause and Escape are
    // window shortcuts that click their buttons, the others the buttons' own).
    const std::pair<QAbstractButton*, QKeySequence> keys[] = {
        {ui_->SBPauseResume, QKeySequence(Qt::Key_Pause)},
        {ui_->SB_Exit, QKeySequence(Qt::Key_Escape)},
        {ui_->SB_Clear, ui_->SB_Clear->shortcut()},
        {ui_->SpeedButton1, ui_->SpeedButton1->shortcut()},
    };
    for (const auto& [button, key] : keys)
        button->setAccessibleDescription(
            QStringLiteral("%1 (клавиша %2)")
                .arg(button->accessibleName(), key.toString(QKeySequence::PortableText)));
    // The line edit inside a path field, where the typing happens and whose
    // text a screen reader reads, carries the field's name and hint as well.
    for (QComboBox* field : {ui_->ComboBox1, ui_->ComboBox2}) {
        field->lineEdit()->setAccessibleName(field->accessibleName());
        field->lineEdit()->setAccessibleDescription(field->toolTip());
    }
}
