#pragma once
// The main window's two file dialogs: how they are made and how a picker
// prepares one from a path field's text before showing it.

#include <QFileDialog>
#include <QStringList>

// A file dialog child of parent with its object name, title, mode and name
// filters (Qt's "description (patterns)" form; the first one selected, the
// patterns not shown), resizable, and sized for its content: the detailed
// list's columns wide enough for their titles and for dates, and the dialog
// wide enough for them beside the places bar (within 90 % of the screen).
QFileDialog* makeFileDialog(QWidget* parent, const char* objectName, const QString& title,
                            QFileDialog::AcceptMode mode, const QStringList& filters);

// Prepares dialog for a field whose trimmed text is name:
// - the folder: the folder part of name (up to its last '/'), or, when that
//   folder does not exist, its nearest existing parent; a name without '/'
//   leaves the dialog in the folder it is in;
// - the name box shows exactly name: empty for an empty name (no file of an
//   earlier pick stays chosen in the list), the whole path with its leading
//   '/' for an absolute one.
void presetFileDialog(QFileDialog& dialog, const QString& name);
