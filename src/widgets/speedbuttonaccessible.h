#pragma once
// What screen readers see of a SpeedButton: a push button, or a check box
// when the button is checkable (as Qt tells its own buttons), named by its
// accessible name or else its text, described by its hint, with the press
// (toggle, when checkable) and focus actions. A checked button is told as
// both checked and pressed: a button held down, as the pause button while
// the run is held (its look does not change, see SpeedButton). Installed for
// every SpeedButton by create() (SpeedButton's constructor installs the
// factory). The interface lives no longer than its button.

#include <QAccessibleWidget>

class SpeedButton;

class SpeedButtonAccessible : public QAccessibleWidget {
public:
    explicit SpeedButtonAccessible(SpeedButton* button);

    // Factory for QAccessible::installFactory: an interface for a
    // SpeedButton, nullptr for anything else.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    SpeedButton* button() const;
    QString clickAction() const;
};
