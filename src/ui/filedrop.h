#pragma once
// Files dropped from the desktop on the main window: one file dropped on a
// path field becomes that field's text; two files dropped anywhere on the
// window (a field included) become file N 1 and file N 2. Any other drop of
// files (one file beside the fields, three or more, a URL that is not a
// local file) is refused while it is dragged. Dragged text that is not a
// file list goes to the fields as usual. A drop only fills fields; it never
// starts anything.

#include <QObject>
#include <QStringList>

#include <array>
#include <functional>

class QMimeData;
class QWidget;

class FileDrop : public QObject {
    Q_OBJECT

public:
    // Watches window and the three path fields, in field order (file N 1,
    // file N 2, result); each may be a QComboBox (its editor is watched too)
    // or a QLineEdit. Lets them all accept drops. fill(index, path) sets the
    // field of that index. The widgets must outlive this object; it is a child
    // of window.
    FileDrop(QWidget& window, const std::array<QWidget*, 3>& fields,
             std::function<void(int, const QString&)> fill);

    // The local files that data names, in order; empty when it names none or
    // anything that is not a local file.
    static QStringList localFiles(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The index of the field that watched belongs to; -1 for the window.
    int fieldOf(const QObject* watched) const;

    std::array<QWidget*, 3> fields_;
    std::function<void(int, const QString&)> fill_;
};
