#include "filedialogs.h"

#include <QAbstractFileIconProvider>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

#include "russianfilecolumns.h"

namespace {

// Rows a column is measured on when the list has filled.
constexpr int kMeasuredRows = 200;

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

// Widens the size, type and date columns to the entries they show (a list
// fills after the dialog is made: "Файл JPEG" is wider than the title «Тип»)
// and the dialog with them, within 90 % of the screen, so that no column is
// cut. Only the rows near the top are measured, whatever the folder holds.
void fitColumnsToEntries(QFileDialog& dialog) {
    QTreeView* view = detailView(dialog);
    if (!view) return;
    QHeaderView* header = view->header();
    header->setResizeContentsPrecision(kMeasuredRows);
    const QFontMetrics fm(view->font());
    const int padding = fm.horizontalAdvance(QLatin1Char('M'));
    for (int column = 1; column < header->count(); ++column) {
        const int wanted =
            static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column) + padding;
        if (wanted > header->sectionSize(column)) header->resizeSection(column, wanted);
    }
    int missing = header->length() - view->viewport()->width();
    if (missing <= 0) return;
    int width = dialog.width() + missing;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = std::min(width, int(screen->availableGeometry().width() * 0.9));
    if (width > dialog.width()) {
        missing -= width - dialog.width();
        dialog.resize(width, dialog.height());
    }
    // What the screen cannot give is taken from the names (they are cut
    // with an ellipsis), down to a quarter of the list.
    if (missing > 0) {
        const int least = std::max(header->sectionSizeHint(0), view->viewport()->width() / 4);
        header->resizeSection(0, std::max(least, header->sectionSize(0) - missing));
    }
}

// Gives the places bar the width of its longest place name.
void fitSideBar(QFileDialog& dialog) {
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!places || !splitter || splitter->count() != 2) return;
    const int wanted = places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                       places->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QList<int> sizes = splitter->sizes();
    const int total = sizes[0] + sizes[1];
    if (sizes[0] >= wanted || total <= wanted) return;
    splitter->setSizes({wanted, total - wanted});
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
    // The splitter shares out its width once the dialog is laid out on show.
    QFileDialog* shown = dialog.get();
    QTimer::singleShot(0, shown, [shown] {
        fitSideBar(*shown);
        fitColumnsToEntries(*shown);
    });
    if (auto* files = dialog->findChild<QFileSystemModel*>()) {
        QObject::connect(files, &QFileSystemModel::directoryLoaded, shown,
                         [shown] { fitColumnsToEntries(*shown); });
    }
    return dialog;
}

QString dialogFolder(const QString& name, const QString& previous) {
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        QString folder = existingFolder(name.left(slash + 1));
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
