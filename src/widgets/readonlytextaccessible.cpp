/*
 * Marks the widget read-only, multi-line and selectable, and hands this object out as its text
 * interface.
 */
#include "readonlytextaccessible.h"

ReadOnlyTextAccessible::ReadOnlyTextAccessible(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::EditableText) {}

QAccessible::State ReadOnlyTextAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    // Editable is cleared even though the role is editable text.
    s.editable = false;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

void* ReadOnlyTextAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}
