// Start of the windowed program: refuses a second instance, finds its
// folder, creates the application, the main window and the About box, and
// runs the event loop until the main window has closed.
#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "endsignals.h"
#include "exedir.h"
#include "filehandoff.h"
#include "formsetup.h"
#include "guardedapplication.h"
#include "handofflistener.h"
#include "instancelock.h"
#include "messageboxes.h"
#include "pathstring.h"
#include "qttranslations.h"
#include "settingsfolder.h"
#include "settingsmessage.h"
#include "taboutbox.h"
#include "tform1.h"
#include "toolkitstate.h"
#include "viewerwindow.h"
#include "windowarguments.h"

#ifndef KVIRLON_VERSION
#define KVIRLON_VERSION "unknown"
#endif

namespace {

// The home folder: $HOME, or the user's entry in the password database.
const char* homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr ? user->pw_dir : nullptr;
}

// The command line, read before anything else: --help and --version end
// the program here, without a window, the lock or the settings.
constexpr int kContinue = -1;
int readCommandLine(int argc, char** argv, kvirlon::WindowArguments& args) {
    std::error_code ec;
    const std::string cwd = std::filesystem::current_path(ec).string();
    std::string error;
    if (!kvirlon::WindowArguments::parse(std::vector<std::string>(argv + 1, argv + argc), cwd, args,
                                         error)) {
        std::cerr << "kvirlon: " << error << "\nTry 'kvirlon --help' for more information.\n";
        return 2;
    }
    if (args.action == kvirlon::WindowArguments::Action::Help) {
        return kvirlon::WindowArguments::print(kvirlon::WindowArguments::helpText(), 1, 2);
    }
    if (args.action == kvirlon::WindowArguments::Action::Version) {
        return kvirlon::WindowArguments::print("kvirlon (Kvirlon) " KVIRLON_VERSION "\n", 1, 2);
    }
    return kContinue;
}

QStringList toQStringList(const std::vector<std::string>& paths) {
    QStringList list;
    for (const std::string& path : paths) list << PathString::fromBytes(path);
    return list;
}

// The classic look the windows are laid out for: group box captions in the
// frame line, 3-D buttons and sunken fields.
void useClassicLook() {
    QApplication::setStyle(QStringLiteral("Windows"));
}

// The running window was closing and did not take what a second start
// handed over: said on standard error, and the start fails.
int refused() {
    std::cerr << "kvirlon: работающее окно закрывается и не приняло запрос; "
                 "запустите программу ещё раз\n";
    return 1;
}

// `kvirlon --view`: handed to the running window when there is one (it
// opens the viewer there), otherwise the difference viewer alone, without
// the main window, its lock or its settings (it only reads the two files).
int runViewer(int argc, char** argv, const kvirlon::WindowArguments& args) {
    {
        kvirlon::InstanceLock instance;  // only looked at: released at once when free
        if (instance.tryAcquire() == kvirlon::InstanceLock::Result::HeldElsewhere) {
            const auto answer = kvirlon::FileHandoff::sendView(instance.folder(), args.files[0],
                                                               args.files[1], args.offset);
            if (answer == kvirlon::FileHandoff::Answer::Taken) return 0;
            if (answer == kvirlon::FileHandoff::Answer::Refused) return refused();
        }
    }
    MessageBoxes boxes;
    keepToolkitStateOutOfUserFolders();
    GuardedApplication app(argc, argv, boxes);
    QApplication::setApplicationName(QStringLiteral("Kvirlon"));
    useClassicLook();
    const std::unique_ptr<QTranslator> qtRussian = loadQtRussian();
    if (qtRussian) QApplication::installTranslator(qtRussian.get());
    // Shown first, so that the offset's row is placed in the window's real height.
    auto* viewer = new ViewerWindow;
    viewer->show();
    viewer->open(args.files[0], args.files[1], args.offset, false);
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    kvirlon::WindowArguments args;
    if (const int code = readCommandLine(argc, argv, args); code != kContinue) return code;
    if (args.action == kvirlon::WindowArguments::Action::View) return runViewer(argc, argv, args);

    MessageBoxes boxes;
    // Nothing of Qt's own state lands in the user's configuration folder.
    keepToolkitStateOutOfUserFolders();

    // One instance per user. If the lock cannot be used at all, the
    // program starts: refusing to run would be worse than a second window.
    // A second start with paths hands them to the running window instead.
    kvirlon::InstanceLock instance;
    const kvirlon::InstanceLock::Result lock = instance.tryAcquire();
    if (lock == kvirlon::InstanceLock::Result::Unavailable)
        std::cerr << "kvirlon: single-instance check is off: " << instance.problem() << '\n';
    if (lock == kvirlon::InstanceLock::Result::HeldElsewhere) {
        const auto answer = args.files.empty()
                                ? kvirlon::FileHandoff::Answer::None
                                : kvirlon::FileHandoff::send(instance.folder(), args.files);
        if (answer == kvirlon::FileHandoff::Answer::Taken && args.notTaken.empty()) return 0;
        if (answer == kvirlon::FileHandoff::Answer::Refused) return refused();
        QApplication app(argc, argv);  // its default title names the caption
        useClassicLook();
        const std::unique_ptr<QTranslator> qtRussian = loadQtRussian();
        if (qtRussian) QApplication::installTranslator(qtRussian.get());
        // The running window took the first two of the files a desktop
        // handed over; the others are named here.
        boxes.plainBox(answer == kvirlon::FileHandoff::Answer::Taken
                           ? PathString::fromBytes(args.notTakenNotice())
                           : QStringLiteral("Программа уже загружена !"));
        return 0;
    }
    // From here on SIGTERM, SIGHUP and SIGINT close the window as its close
    // button does, once the event loop runs.
    kvirlon::EndSignals endSignals;

    // The holder's ear for later starts; without it the program runs on.
    kvirlon::FileHandoff handoff(instance.folder());
    const bool listening = lock == kvirlon::InstanceLock::Result::Acquired && handoff.listen();

    // The folder of the program file, with a final '/', and once for the
    // whole run where the settings live: there, or in the user's
    // configuration folder when it is read-only.
    const std::string programFolder = kvirlon::ProgramFolder();
    const kvirlon::SettingsFolder::Choice settings = kvirlon::SettingsFolder::decide(
        programFolder, std::getenv("XDG_CONFIG_HOME"), homeFolder());
    // A program folder that others may write in is said once a start on
    // standard error, and in a box the first time the settings go elsewhere.
    std::string settingsNotice;
    if (settings.programFolderShared) {
        settingsNotice = kvirlon::SettingsMessage::ofSharedFolder(programFolder, settings.folder);
        std::cerr << "kvirlon: " << settingsNotice << '\n';
        if (std::filesystem::exists(settings.folder + "lurven.ini")) settingsNotice.clear();
    }

    // The application object and its title. Only the name is set: a
    // display name would be appended to every window caption here.
    GuardedApplication app(argc, argv, boxes);
    QApplication::setApplicationName(QStringLiteral("Kvirlon"));
    useClassicLook();
    // Qt's own dialogs and buttons speak Russian too.
    const std::unique_ptr<QTranslator> qtRussian = loadQtRussian();
    if (qtRussian) QApplication::installTranslator(qtRussian.get());

    // The main window (FormCreate runs now), then the About box.
    // A signal while the window is being made (a box of its start is open)
    // closes that box as cancelled; the window then closes as soon as it
    // exists, saving what it holds, command-line paths included.
    TForm1* madeWindow = nullptr;
    bool endBeforeMade = false;
    QSocketNotifier signalNotifier(endSignals.fd(), QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, [&] {
        if (endSignals.take().empty()) return;
        if (madeWindow) {
            madeWindow->EndRequested();
            return;
        }
        endBeforeMade = true;
        TForm1::closeOpenDialogs();
    });

    FormSetup setup;
    setup.settingsFolder = settings.folder;
    setup.settingsNotice = settingsNotice;
    setup.boxes = &boxes;
    TForm1 window(setup);
    TAboutBox aboutBox;
    window.setAboutBox(&aboutBox);

    // Paths from the command line replace the loaded ones; paths from later
    // starts arrive while the loop runs.
    window.takeFiles(toQStringList(args.files));
    // Files a desktop handed over beyond the two fields are named in a box;
    // the window opens with the first two all the same.
    if (!args.notTaken.empty()) boxes.plainBox(PathString::fromBytes(args.notTakenNotice()));
    // The difference viewer, over the fields' paths or a later start's
    // `--view`; it closes with the main window.
    const auto openViewer = [&window](const std::string& path1, const std::string& path2,
                                      qulonglong offset, bool dos866) {
        auto* viewer = new ViewerWindow(&window);
        viewer->show();
        viewer->open(path1, path2, offset, dos866);
        viewer->raise();
        viewer->activateWindow();
    };
    QObject::connect(&window, &TForm1::viewRequested, &window, openViewer);
    if (listening) {
        auto* listener = new HandoffListener(handoff, &window);
        listener->setAccepting([&window] { return window.takesRequests(); });
        QObject::connect(listener, &HandoffListener::filesArrived, &window,
                         &TForm1::takeFilesToFront);
        QObject::connect(
            listener, &HandoffListener::viewArrived, &window,
            [openViewer](const std::string& path1, const std::string& path2, qulonglong offset) {
                openViewer(path1, path2, offset, false);
            });
    }

    madeWindow = &window;
    if (endBeforeMade) {
        window.EndRequested();
        return window.saveFailedAtEnd() ? 1 : 0;
    }

    // The event loop, until the main window has closed.
    window.show();
    QApplication::exec();
    return window.saveFailedAtEnd() ? 1 : 0;
}
