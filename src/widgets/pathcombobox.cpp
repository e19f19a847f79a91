/*
 * Only installs, through a once-initialised static, the screen-reader factory for path combo
 * boxes.
 */
#include "pathcombobox.h"

#include <QAccessible>

#include "pathcomboboxaccessible.h"

PathComboBox::PathComboBox(QWidget* parent) : QComboBox(parent) {
    static const bool accessibleInstalled =
        (QAccessible::installFactory(&PathComboBoxAccessible::create), true);
    (void)accessibleInstalled;
}
