/*
 * Answers the file dialog's icon and type questions from QFileInfo's name and kind alone, using
 * three icons taken once from the application style.
 */
#include "plainfileicons.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

PlainFileIcons::PlainFileIcons()
    : folder_(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
      file_(QApplication::style()->standardIcon(QStyle::SP_FileIcon)),
      drive_(QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon)) {
    // Custom folder icons would be read from each folder's own files.
    setOptions(DontUseCustomDirectoryIcons);
}

QIcon PlainFileIcons::icon(IconType type) const {
    switch (type) {
        case Folder:
            return folder_;
        case Drive:
        case Computer:
        case Network:
            // Drives, the computer and network places all share the drive icon.
            return drive_;
        default:
            return file_;
    }
}

QIcon PlainFileIcons::icon(const QFileInfo& info) const {
    // Checked before isDir(), since a root is also a folder.
    if (info.isRoot()) return drive_;
    return info.isDir() ? folder_ : file_;
}

QString PlainFileIcons::type(const QFileInfo& info) const {
    if (info.isDir()) return QStringLiteral("Папка");
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot marks a hidden file, not an extension.
    if (dot <= 0 || dot == name.size() - 1) return QStringLiteral("Файл");
    return QStringLiteral("Файл ") + name.mid(dot + 1).toUpper();
}
