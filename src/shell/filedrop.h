#pragma once
// Files dropped from the desktop on the main window: one file dropped on a
// path field becomes that field's text; two files dropped anywhere on the
// window (a field included) become file N 1 and file N 2. Every other drag is
// refused while it is dragged (see decide()): one file beside the fields,
// three or more, a folder, a URL that is not a local file, dragged text. The
// path fields take no drops of their own, so no dragged text lands in a
// path. An accepted drop is always a copy: the source keeps its file. A drop
// only fills fields; it never starts anything.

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
    // anything that is not a local file (another scheme, or a file URL of
    // another host).
    static QStringList localFiles(const QMimeData* data);

    // What becomes of a drag: refused, or the paths for the field under the
    // mouse (one file on a path field) or for file N 1 and file N 2 (two
    // files anywhere).
    struct Decision {
        enum class Kind { Refuse, FillField, FillFiles };
        Kind kind = Kind::Refuse;
        QStringList paths;
    };
    // The decision on a drag that offers `data` with the actions `offered`,
    // over a path field or not. Refused: no copy offered, anything but local
    // files (text alone included), a folder among them (asked of the file
    // system), a count other than two (or one on a path field).
    static Decision decide(const QMimeData* data, Qt::DropActions offered, bool onPathField);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The index of the field that watched belongs to; -1 for the window.
    int fieldOf(const QObject* watched) const;

    std::array<QWidget*, 3> fields_;
    std::function<void(int, const QString&)> fill_;
};
