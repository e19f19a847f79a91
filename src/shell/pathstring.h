#pragma once
// The one place where file names cross between the program (their bytes,
// as the system takes them) and Qt's text: fromBytes for every path that
// enters a field (command line, hand-over, drop, dialog, settings), toBytes
// for every path that leaves one (a run, the settings). Lossless whatever
// the bytes' encoding (PathText, pathtext.h): a byte that is not UTF-8 shows
// as a lone surrogate and becomes that byte again.

#include <QString>

#include <string>

class QUrl;

class PathString {
public:
    static QString fromBytes(const std::string& bytes);
    static std::string toBytes(const QString& text);
    // The bytes of a local file's URL (its percent-encoded path decoded to
    // bytes, not to UTF-8 text), as text.
    static QString fromLocalUrl(const QUrl& url);
    // A path that a file dialog gave: Qt has decoded each name of it with
    // the locale, a byte that is not UTF-8 as U+FFFD. Each name with U+FFFD
    // is looked up in its folder: the one entry whose decoded name it is
    // gives its bytes. Without such a single entry the name stays as Qt gave it.
    static QString fromDialog(const QString& path);
};
