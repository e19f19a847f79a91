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

class MessageBoxes;

struct FormSetup {
    // Folder of "lurven.ini", "Files1.ini" and "Files2.ini" (see
    // SettingsFolder), UTF-8.
    std::string settingsFolder;
    // Shown in a plain box before the settings are loaded when not empty
    // (why the settings are not where the user may look for them), UTF-8.
    std::string settingsNotice;
    // The message boxes and the sound; nullptr: the real ones. Must outlive
    // the window.
    MessageBoxes* boxes = nullptr;
    // When set, a run goes in lockstep with the window: at each checkpoint
    // this is called on the window's thread once everything the run told
    // before it is shown (held: the run is held), and the run waits until it
    // has returned. Unset: the run goes on without waiting.
    std::function<void(bool held)> atCheckpoint;
    // Size of the primary screen in pixels; empty: asked of the system.
    std::function<QSize()> screenSize;
    // Shows a prepared file dialog modally and gives the full path the user
    // confirmed, or nothing when cancelled. Empty: the dialog's exec().
    std::function<std::optional<QString>(QFileDialog&)> runDialog;
    // How the comparison runs (cadence of its checkpoints).
    kvirlon::CompareSettings compare = kvirlon::CompareSettings::window();
};
