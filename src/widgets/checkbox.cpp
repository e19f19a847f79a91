/*
 * Widens the check box's hit area to its whole rectangle.
 */
#include "checkbox.h"

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent) {}

bool CheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}
