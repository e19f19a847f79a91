#include "filedialogs.h"

#include <QAbstractFileIconProvider>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

#include "russianfilecolumns.h"

namespace {

// Parts of Qt's own (non-native) dialog, by their object names. A native
// dialog has none of them; the functions below then leave it to itself.
QLineEdit* nameBox(QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QTreeView* detailView(QFileDialog& dialog) {
    return dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
}

// Widens the size, type and date columns to their titles and the date
// column to a full date and time; gives back the width of all columns.
int fitColumns(QFileDialog& dialog) {
    QTreeView* view = detailView(dialog);
    if (!view) return 0;
    QHeaderView* header = view->header();
    const QFontMetrics fm(view->font());
    const int padding = fm.horizontalAdvance(QLatin1Char('M')) * 2;
    const QString date = RussianFileColumns::date(QDateTime(QDate(2000, 12, 28), QTime(23, 58)));
    for (int column = 1; column < header->count(); ++column) {
        int wanted = header->sectionSizeHint(column) + padding;
        if (column == header->count() - 1)
            wanted = std::max(wanted, fm.horizontalAdvance(date) + padding);
        header->resizeSection(column, std::max(header->sectionSize(column), wanted));
    }
    return header->length();
}

QString existingFolder(QString folder) {
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) return {};
        folder = parent;
    }
    return folder;
}

}  // namespace

std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, const char* objectName,
                                            const QString& title, QFileDialog::AcceptMode mode,
                                            const QStringList& filters, const QString& folder,
                                            QAbstractFileIconProvider& icons) {
    auto dialog = std::make_unique<QFileDialog>(parent, title, folder);
    // Before the list asks for a type: Qt's own provider would open every
    // file of the folder to guess it.
    dialog->setIconProvider(&icons);
    dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons);
    // Sizes and dates in Russian, as the rest of the dialog.
    dialog->setProxyModel(new RussianFileColumns(dialog.get()));
    dialog->setObjectName(QString::fromLatin1(objectName));
    dialog->setAcceptMode(mode);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.first());
    dialog->setSizeGripEnabled(true);

    // The places bar, the columns and the frame around them.
    const int columns = fitColumns(*dialog);
    QSize size = dialog->sizeHint().expandedTo(QSize(columns + 300, 480));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    dialog->resize(size);
    return dialog;
}

QString dialogFolder(const QString& name, const QString& previous) {
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        const QString folder = existingFolder(name.left(slash + 1));
        if (!folder.isEmpty()) return folder;
    }
    if (!previous.isEmpty() && QFileInfo(previous).isDir()) return previous;
    return QDir::currentPath();
}

void presetFileDialog(QFileDialog& dialog, const QString& name) {
    if (!name.isEmpty()) dialog.selectFile(name);
    QLineEdit* box = nameBox(dialog);
    if (!box) return;
    // selectFile() ignores an empty name and shows a path outside the folder
    // relative to it; the box is told the name itself.
    for (auto* view : {static_cast<QAbstractItemView*>(detailView(dialog)),
                       static_cast<QAbstractItemView*>(
                           dialog.findChild<QListView*>(QStringLiteral("listView")))})
        if (view && view->selectionModel() && name.isEmpty())
            view->selectionModel()->clearSelection();
    box->setText(name);
}
