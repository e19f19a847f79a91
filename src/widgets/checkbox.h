#pragma once
// A check box whose whole rectangle is the button: a click anywhere in it
// (the box, the caption, or the empty room right of the caption) toggles the
// tick, as the program's original platform does. Keys and everything else
// work as in QCheckBox.

#include <QCheckBox>

class CheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit CheckBox(QWidget* parent = nullptr);

protected:
    bool hitButton(const QPoint& pos) const override;
};
