#pragma once
// What the program's main window is given when it is created: the folder of
// its settings files and the few things of the desktop that tests replace.

#include <QFileDialog>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "comparerun.h"

class EventPump;
class MessageBoxes;

struct FormSetup {
    // Folder of "lurven.ini", "Files1.ini" and "Files2.ini" (see
    // SettingsFolder), UTF-8.
    std::string settingsFolder;
    // The message boxes and the sound; nullptr: the real ones. Must outlive
    // the window.
    MessageBoxes* boxes = nullptr;
    // How a run lets the window's events through; nullptr: the application's
    // event loop. Must outlive the window.
    EventPump* events = nullptr;
    // Size of the primary screen in pixels; empty: asked of the system.
    std::function<QSize()> screenSize;
    // Shows a prepared file dialog modally and gives the full path the user
    // confirmed, or nothing when cancelled. Empty: the dialog's exec().
    std::function<std::optional<QString>(QFileDialog&)> runDialog;
    // How the comparison runs (cadence of letting events through).
    kvirlon::CompareSettings compare = kvirlon::CompareSettings::window();
};
