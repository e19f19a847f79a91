/*
 * Lets the main window and its three path fields take local files dragged onto them. The
 * constructor makes this object the event filter of the window, each field and each combo box's
 * editor. eventFilter reads the file list from each drag event and uses fieldOf to find which
 * field the event reached. It then accepts, refuses or passes the event on, and on a drop hands
 * the paths to the fill callback.
 */
#include "filedrop.h"

#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <utility>

#include "pathstring.h"

FileDrop::FileDrop(QWidget& window, const std::array<QWidget*, 3>& fields,
                   std::function<void(int, const QString&)> fill)
    : QObject(&window), fields_(fields), fill_(std::move(fill)) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
    for (QWidget* field : fields_) {
        field->setAcceptDrops(true);
        field->installEventFilter(this);
        // A combo box's editor receives the drag events itself, so it is watched too, and fieldOf
        // maps it back to its combo box.
        if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }
}

QStringList FileDrop::localFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        // A single URL that is not a local file empties the whole list, so a mixed drop counts as
        // no files and is passed on.
        if (!url.isLocalFile()) return {};
        files << PathString::fromLocalUrl(url);
    }
    return files;
}

int FileDrop::fieldOf(const QObject* watched) const {
    for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
        const QWidget* field = fields_[static_cast<std::size_t>(i)];
        if (watched == field) return i;
        if (const auto* combo = qobject_cast<const QComboBox*>(field);
            combo && watched == combo->lineEdit())
            return i;
    }
    return -1;
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList files = localFiles(drop->mimeData());
    if (files.isEmpty()) return false;  // not files: the widget's own handling
    const int field = fieldOf(watched);
    // fieldOf gives -1 for the window, so a single file qualifies only on a field.
    const bool onePathField = files.size() == 1 && field >= 0;
    // For example, one file over the window, or three files anywhere, is ignored. Returning true
    // keeps the widget from handling it as text.
    if (!onePathField && files.size() != 2) {
        drop->ignore();
        return true;
    }
    // Accepting DragEnter and DragMove is what lets the Drop event arrive; only the Drop event
    // itself fills fields.
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        if (onePathField) {
            fill_(field, files.first());
        } else {
            // Two files fill file N 1 and file N 2 in the order the data names them, whichever
            // widget they were dropped on.
            fill_(0, files[0]);
            fill_(1, files[1]);
        }
    }
    return true;
}
