/*
 * Replaces only the display text of the size and date columns, reading size, kind and modification
 * time from the source QFileSystemModel.
 */
#include "russianfilecolumns.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

QString RussianFileColumns::size(qint64 bytes) {
    // 1023 gives "1023 байт"; from 1024 on, the Russian locale formats the size in units with one
    // decimal.
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" байт");
    return QLocale(QLocale::Russian, QLocale::Russia)
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString RussianFileColumns::date(const QDateTime& when) {
    return when.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QVariant RussianFileColumns::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Other roles, a source that is not a QFileSystemModel, or an invalid index pass through
    // unchanged.
    if (role != Qt::DisplayRole || !files || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    switch (index.column()) {
        case kSizeColumn:
            // Folders show an empty size.
            return files->isDir(source) ? QString() : size(files->size(source));
        case kDateColumn:
            return date(files->lastModified(source));
        default:
            return QIdentityProxyModel::data(index, role);
    }
}
