/*
 * Presents a SpeedButton to screen readers as a button, or as a check box when it is checkable,
 * reporting its checked state as both checked and pressed. Its name falls back to the caption
 * without '&'. The single click action goes through click(), so it toggles or presses as a mouse
 * click does.
 */
#include "speedbuttonaccessible.h"

#include "speedbutton.h"

SpeedButtonAccessible::SpeedButtonAccessible(SpeedButton* button)
    : QAccessibleWidget(button, QAccessible::Button) {}

QAccessibleInterface* SpeedButtonAccessible::create(const QString& className, QObject* object) {
    if (className != QLatin1String("SpeedButton")) return nullptr;
    auto* button = qobject_cast<SpeedButton*>(object);
    return button ? new SpeedButtonAccessible(button) : nullptr;
}

SpeedButton* SpeedButtonAccessible::button() const {
    return static_cast<SpeedButton*>(widget());
}

QAccessible::Role SpeedButtonAccessible::role() const {
    return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
}

QAccessible::State SpeedButtonAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    const SpeedButton* b = button();
    s.checkable = b->isCheckable();
    s.checked = b->isChecked();
    // Checked counts as pressed, so a paused pause button reads as pressed even though it is
    // painted unpressed.
    s.pressed = b->isDown() || b->isChecked();
    return s;
}

QString SpeedButtonAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
        QString caption = button()->text();
        // Removing '&' drops the mnemonic markers; for example, "&Pause" reads as "Pause".
        caption.remove(QLatin1Char('&'));
        if (!caption.isEmpty()) return caption;
    }
    return QAccessibleWidget::text(t);
}

QString SpeedButtonAccessible::clickAction() const {
    return button()->isCheckable() ? toggleAction() : pressAction();
}

QStringList SpeedButtonAccessible::actionNames() const {
    QStringList names;
    // A disabled button lists no click action, and doAction ignores every name while the button is
    // disabled.
    if (widget()->isEnabled()) names << clickAction();
    return names + QAccessibleWidget::actionNames();
}

void SpeedButtonAccessible::doAction(const QString& actionName) {
    if (!widget()->isEnabled()) return;
    if (actionName == clickAction())
        button()->click();
    else
        QAccessibleWidget::doAction(actionName);
}

QStringList SpeedButtonAccessible::keyBindingsForAction(const QString& actionName) const {
    // Only a button with a shortcut reports a binding for its click action.
    if (actionName == clickAction() && !button()->shortcut().isEmpty())
        return {button()->shortcut().toString(QKeySequence::NativeText)};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
