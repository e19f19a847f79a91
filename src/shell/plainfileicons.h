#pragma once
// Icons and type names for the file dialogs' lists, told from the name and
// the kind of entry alone: no file is opened to guess its content, nothing is
// looked up in the icon theme or the MIME database. In a folder of many
// thousands of files the list then fills without reading any of them.
//
// Types: «Папка» for a folder, «Файл EXT» for a file whose name has an
// extension (EXT in capitals, as typed after the last dot), «Файл» otherwise.
// Icons: the style's folder and file icons, made once.

#include <QAbstractFileIconProvider>
#include <QIcon>

class PlainFileIcons : public QAbstractFileIconProvider {
public:
    // Needs the application object (the icons come from its style).
    PlainFileIcons();

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QIcon folder_;
    QIcon file_;
    QIcon drive_;
};
