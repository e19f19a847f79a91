/*
 * Converts between path bytes and QString through PathText's UTF-16 form. fromLocalUrl and
 * fromDialog first recover the bytes that a URL or a file dialog stood for; fromDialog does this
 * by reading folders with readdir.
 */
#include "pathstring.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <dirent.h>

#include <memory>

#include "pathtext.h"

QString PathString::fromBytes(const std::string& bytes) {
    return QString::fromStdU16String(kvirlon::PathText::toText(bytes));
}

std::string PathString::toBytes(const QString& text) {
    return kvirlon::PathText::toBytes(text.toStdU16String());
}

// The fully encoded path is plain ASCII, so toLatin1 loses nothing; percent-decoding then yields
// raw bytes, so %FF becomes the byte 0xFF rather than text.
QString PathString::fromLocalUrl(const QUrl& url) {
    return fromBytes(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
}

QString PathString::fromDialog(const QString& path) {
    if (!path.contains(QChar::ReplacementCharacter)) return path;
    const QStringList names = path.split(QLatin1Char('/'));
    std::string bytes;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0) bytes += '/';
        const QString& name = names[i];
        if (!name.contains(QChar::ReplacementCharacter)) {
            bytes += toBytes(name);
            continue;
        }
        // The folder is the bytes built so far without their trailing '/', or "/" at the root. For
        // /home/x, where x holds U+FFFD, x is looked up in /home.
        const std::string folder = bytes.size() > 1 ? bytes.substr(0, bytes.size() - 1) : "/";
        std::string found;
        int matches = 0;
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
        if (dir)
            while (const dirent* entry = ::readdir(dir.get()))
                if (QFile::decodeName(entry->d_name) == name) {
                    found = entry->d_name;
                    ++matches;
                }
        // A name with no matching entry, or with several entries that decode to it, keeps Qt's
        // text.
        bytes += matches == 1 ? found : toBytes(name);
    }
    return fromBytes(bytes);
}
