#pragma once
// The main window's two file dialogs: how they are made and how a picker
// prepares one from a path field's text before showing it. A picker makes
// its dialog when it is pressed and destroys it after use, so that no
// folder is listed or watched while no dialog is open.

#include <QFileDialog>
#include <QStringList>

#include <memory>

class QAbstractFileIconProvider;

// A file dialog child of parent, opened in folder, with its object name,
// title, mode and name filters (Qt's "description (patterns)" form; the
// first one selected, the patterns not shown), resizable, and sized for its
// content: the detailed list's columns wide enough for their titles and for
// dates, and the dialog wide enough for them beside the places bar (within
// 90 % of the screen). Once shown, the places bar is as wide as its longest
// place name; each time a folder's list has filled, the size, type and date
// columns widen to what they show (measured on the first 200 rows), taking
// the room from the dialog (within 90 % of the screen), then from the name
// column (down to a quarter of the list). Its list takes icons and types from
// icons, which must outlive the dialog.
std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, const char* objectName,
                                            const QString& title, QFileDialog::AcceptMode mode,
                                            const QStringList& filters, const QString& folder,
                                            QAbstractFileIconProvider& icons);

// The folder a dialog opens in for a field whose trimmed text is name: the
// folder part of name (up to its last '/'), or, when that folder does not
// exist, its nearest existing parent; for a name without '/' (or without an
// existing parent), `previous`, the folder the same dialog was left in last
// time, or the working folder when there is none.
QString dialogFolder(const QString& name, const QString& previous);

// Prepares dialog, opened in dialogFolder(name, ...), for a field whose
// trimmed text is name: the name box shows exactly name: empty for an empty name (no file of an
//   earlier pick stays chosen in the list), the whole path with its leading
//   '/' for an absolute one.
void presetFileDialog(QFileDialog& dialog, const QString& name);
