#pragma once
// What screen readers see of a PathComboBox: a combo box
// - named by the box's accessible name (empty when none is set; never by
//   its text), described by its accessible description or else its hint;
// - whose value (text(Value)) is its current text: the line edit's while
//   the box is editable, else the current item's;
// - with the list of earlier paths (the popup's item view) as child 0 and,
//   while editable, the line edit as child 1;
// - whose focus child, while the box has the keyboard focus, is the line
//   edit (the box itself when not editable), and none otherwise;
// - in the box's widget state plus expandable, expanded while the list is
//   open, and editable while the box is;
// - with the actions "ShowMenu" and "Press" (both open the list, or close it
//   when open; nothing while the box is disabled; key binding Alt+Down),
//   then the widget's own ("SetFocus" while it can take the focus).
//
// Over AT-SPI only the name, description, role, state, children and actions
// of this object are read; a screen reader gets the path itself from the
// line edit's text interface. text(Value) serves the other bridges.
//
// Installed for every PathComboBox by create() (PathComboBox's constructor
// installs the factory). The interface lives no longer than its box.

#include <QAccessibleWidget>

class PathComboBox;
class QComboBox;
class QLineEdit;

class PathComboBoxAccessible : public QAccessibleWidget {
public:
    explicit PathComboBoxAccessible(PathComboBox* box);

    // Factory for QAccessible::installFactory: an interface for a
    // PathComboBox, nullptr for anything else.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QStringList actionNames() const override;
    QString localizedActionDescription(const QString& name) const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    QComboBox* box() const;
    // The line edit while the box is editable, else nullptr.
    QLineEdit* editor() const;
    static bool opensList(const QString& action);
};
