#pragma once
// A path field: an editable combo box holding a file's path, its list the
// paths used before. It works as QComboBox in every way but one: screen
// readers know it by its accessible name and hint, with the path as its
// value (PathComboBoxAccessible), where Qt's own interface on Linux would
// name an editable combo box by its text.
//
// The first PathComboBox made installs that interface's factory for every
// one after it.

#include <QComboBox>

class PathComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit PathComboBox(QWidget* parent = nullptr);
};
