/*
 * Decides every drag over the main window and its three path fields in one event filter, installed
 * on the window, on each field and on a combo field's line editor. For each drag enter, move and
 * drop, decide() judges the MIME data, the offered actions and whether the mouse is over a field
 * (fieldOf()). localFiles() turns the URLs into paths through PathString. Only the drop itself
 * calls fill_ with field indices, so a drag in progress changes nothing.
 */
#include "filedrop.h"

#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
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
        // A combo's line editor is a widget of its own and receives drag events itself, so it
        // needs the filter too; fieldOf() maps it back to its combo's index.
        if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }
}

QStringList FileDrop::localFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        const bool thisHost = url.host().isEmpty() || url.host() == QLatin1String("localhost");
        // A single foreign URL refuses the whole drag, including any local files already
        // collected.
        if (!url.isLocalFile() || !thisHost) return {};
        files << PathString::fromLocalUrl(url);
    }
    return files;
}

FileDrop::Decision FileDrop::decide(const QMimeData* data, Qt::DropActions offered,
                                    bool onPathField) {
    if (!offered.testFlag(Qt::CopyAction)) return {};
    QStringList files = localFiles(data);
    for (const QString& file : files)
        if (QFileInfo(file).isDir()) return {};
    if (files.size() == 1 && onPathField) return {Decision::Kind::FillField, std::move(files)};
    if (files.size() == 2) return {Decision::Kind::FillFiles, std::move(files)};
    return {};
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
    // Every drag is decided here; the fields' own handling never sees one.
    auto* drop = static_cast<QDropEvent*>(event);
    const int field = fieldOf(watched);
    // Example: two files over the window give FillFiles; one file over the window (field -1) is
    // refused; one file over field 2 fills field 2.
    const Decision decision = decide(drop->mimeData(), drop->possibleActions(), field >= 0);
    if (decision.kind == Decision::Kind::Refuse) {
        drop->ignore();
        // Returning true for a refusal as well keeps the field's own drop handling, which would
        // take dragged text, from ever seeing the event.
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        if (decision.kind == Decision::Kind::FillField) {
            fill_(field, decision.paths.first());
        } else {
            fill_(0, decision.paths[0]);
            fill_(1, decision.paths[1]);
        }
    }
    return true;
}
