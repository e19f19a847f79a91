// Writes the program's icon (the window icon drawn in pixelart::applesXpm) to
// a PNG file, so that the installed desktop entry shows the same apples.
//
// Usage: kvirlon_iconexport OUTPUT.png
// Exit status 0 on success, 1 when the image cannot be written.

#include <QImage>
#include <cstdio>

#include "pixelart.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 1;
    }
    const QImage icon(pixelart::applesXpm);
    if (icon.isNull() || !icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
