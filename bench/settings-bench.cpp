// The main window's start and close on a given settings folder, and nothing
// else: the real TForm1 offscreen, its settings loaded while it is created,
// shown, then closed as by its close button (the settings saved). Driven by
// bench/settings, which times it against copying the settings file.
//
//   kvirlon_settings_bench FOLDER
//
// Exit status 0 when the start and the close reported nothing, 1 otherwise.

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "silentboxes.h"
#include "tform1.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kvirlon"));

    SilentBoxes boxes;
    FormSetup setup;
    setup.settingsFolder = std::string(argv[1]) + "/";
    setup.boxes = &boxes;
    TForm1 form(setup);
    form.show();
    QApplication::processEvents();
    form.close();
    return boxes.errors == 0 ? 0 : 1;
}
