// Writes the program's icon (the window icon drawn in pixelart::applesXpm) to
// a PNG file of the given size, so that the installed desktop entry and
// software centres show the same apples. The pixel art is scaled with
// nearest-neighbour sampling, so its pixels stay sharp blocks.
//
// Usage: kvirlon_iconexport SIZE OUTPUT.png
// Exit status 0 on success, 1 on a bad size or when the image cannot be
// written.

#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "pixelart.h"

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 1 || size > 1024) {
        std::fprintf(stderr, "usage: %s SIZE OUTPUT.png\n", argv[0]);
        return 1;
    }
    const QImage art(pixelart::applesXpm);
    const QImage icon = art.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (art.isNull() || !icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
