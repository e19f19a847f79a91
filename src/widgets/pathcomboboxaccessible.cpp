/*
 * Answers screen-reader queries for a PathComboBox by reading the live box on each call. Whether
 * the box is editable decides whether the line edit exists as child 1, supplies the value and is
 * the focus child. The list view is always child 0. The ShowMenu and Press actions share one
 * toggle of the popup, with Qt's translated description and an Alt+Down binding.
 */
#include "pathcomboboxaccessible.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLineEdit>

#include "pathcombobox.h"

PathComboBoxAccessible::PathComboBoxAccessible(PathComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox) {}

QAccessibleInterface* PathComboBoxAccessible::create(const QString& className, QObject* object) {
    if (className != QLatin1String("PathComboBox")) return nullptr;
    auto* box = qobject_cast<PathComboBox*>(object);
    return box ? new PathComboBoxAccessible(box) : nullptr;
}

QComboBox* PathComboBoxAccessible::box() const {
    return static_cast<QComboBox*>(widget());
}

QLineEdit* PathComboBoxAccessible::editor() const {
    // Editability is checked on each call, so the children and the focus follow setEditable()
    // without rebuilding the interface.
    return box()->isEditable() ? box()->lineEdit() : nullptr;
}

QString PathComboBoxAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Value) return QAccessibleWidget::text(t);
    const QLineEdit* edit = editor();
    // Reading the line edit gives the text being typed, which can differ from the current item's
    // text.
    return edit ? edit->text() : box()->currentText();
}

QAccessible::State PathComboBoxAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    // Expanded follows the popup view's visibility.
    s.expanded = box()->view()->isVisible();
    s.editable = box()->isEditable();
    return s;
}

int PathComboBoxAccessible::childCount() const {
    return editor() ? 2 : 1;
}

QAccessibleInterface* PathComboBoxAccessible::child(int index) const {
    if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && editor()) return QAccessible::queryAccessibleInterface(editor());
    return nullptr;
}

int PathComboBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child || !child->object()) return -1;
    if (child->object() == box()->view()) return 0;
    if (editor() && child->object() == editor()) return 1;
    return -1;
}

QAccessibleInterface* PathComboBoxAccessible::childAt(int x, int y) const {
    const QLineEdit* edit = editor();
    // Only the line edit is hit-tested, in global coordinates; points over the arrow or the list
    // give nullptr.
    if (edit && edit->isVisible() &&
        QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()).contains(x, y))
        return child(1);
    return nullptr;
}

QAccessibleInterface* PathComboBoxAccessible::focusChild() const {
    if (!box()->hasFocus()) return nullptr;
    // Returns the line edit's interface while the box is editable, and otherwise this box's own
    // interface, looked up again.
    return editor() ? child(1) : QAccessible::queryAccessibleInterface(box());
}

bool PathComboBoxAccessible::opensList(const QString& action) {
    return action == showMenuAction() || action == pressAction();
}

QStringList PathComboBoxAccessible::actionNames() const {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

QString PathComboBoxAccessible::localizedActionDescription(const QString& name) const {
    // Qt's own text, so that its Russian catalogue translates it.
    if (opensList(name))
        return QCoreApplication::translate("QComboBox", "Open the combo box selection popup");
    return QAccessibleWidget::localizedActionDescription(name);
}

void PathComboBoxAccessible::doAction(const QString& name) {
    if (!opensList(name)) {
        QAccessibleWidget::doAction(name);
        return;
    }
    // A disabled box ignores both list actions; otherwise the popup toggles according to its
    // view's visibility.
    if (!box()->isEnabled()) return;
    if (box()->view()->isVisible())
        box()->hidePopup();
    else
        box()->showPopup();
}

QStringList PathComboBoxAccessible::keyBindingsForAction(const QString& name) const {
    // Both list actions report Alt+Down in the platform's native key text.
    if (opensList(name))
        return {QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText)};
    return QAccessibleWidget::keyBindingsForAction(name);
}
