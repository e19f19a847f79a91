// Start of the windowed program: refuses a second instance, finds its
// folder, creates the application, the main window and the About box, and
// runs the event loop until the main window has closed.
#include <QApplication>

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <string>

#include "exedir.h"
#include "formsetup.h"
#include "guardedapplication.h"
#include "instancelock.h"
#include "messageboxes.h"
#include "settingsfolder.h"
#include "taboutbox.h"
#include "tform1.h"

namespace {

// The folder of the program file, with a final '/'. Set once at start-up,
// emptied at the end.
std::string ExeDir;

// The home folder: $HOME, or the user's entry in the password database.
const char* homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr ? user->pw_dir : nullptr;
}

// The classic look the windows are laid out for: group box captions in the
// frame line, 3-D buttons and sunken fields.
void useClassicLook() {
    QApplication::setStyle(QStringLiteral("Windows"));
}

}  // namespace

int main(int argc, char** argv) {
    MessageBoxes boxes;

    // One instance per user. If the lock cannot be used at all, the
    // program starts: refusing to run would be worse than a second window.
    kvirlon::InstanceLock instance;
    if (instance.tryAcquire() == kvirlon::InstanceLock::Result::HeldElsewhere) {
        QApplication app(argc, argv);  // its default title names the caption
        useClassicLook();
        boxes.plainBox(QStringLiteral("Программа уже загружена !"));
        return 0;
    }

    // The program's folder, and once for the whole run where the settings
    // live: there, or in the user's configuration folder when it is read-only.
    ExeDir = kvirlon::ProgramFolder();
    const std::string settingsFolder =
        kvirlon::SettingsFolder::choose(ExeDir, std::getenv("XDG_CONFIG_HOME"), homeFolder());

    // The application object and its title. Only the name is set: a
    // display name would be appended to every window caption here.
    GuardedApplication app(argc, argv, boxes);
    QApplication::setApplicationName(QStringLiteral("Kvirlon"));
    useClassicLook();

    // The main window (FormCreate runs now), then the About box.
    FormSetup setup;
    setup.settingsFolder = settingsFolder;
    setup.boxes = &boxes;
    TForm1 Form1(setup);
    TAboutBox AboutBox;
    Form1.AboutBox = &AboutBox;

    // The event loop, until the main window has closed.
    Form1.show();
    QApplication::exec();

    ExeDir.clear();
    return 0;
}
