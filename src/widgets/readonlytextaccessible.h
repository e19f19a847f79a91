#pragma once
// The common part of a screen-reader interface for a widget that shows
// read-only, selectable multi-line text: the role (editable text, so that
// screen readers read it as a text area), the read-only states, and the
// text interface handed out. The widget's own subclass answers the text
// calls (with `using QAccessibleWidget::text;`, so that the name and
// description stay the widget's).

#include <QAccessibleWidget>

class ReadOnlyTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReadOnlyTextAccessible(QWidget* widget);

    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;
};
