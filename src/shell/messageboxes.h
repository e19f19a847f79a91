#pragma once
// The program's three kinds of message box, and its one sound.
//
// Every box is modal for the whole application, centred on the screen, has
// the one button "OK" (Enter and Esc both press it) and returns when closed.
// Tests put a recording double in place of the real boxes by overriding
// beep() and show(). Callers decide about the sound: call beep() first where
// a box is to be heard.

#include <QString>

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // The application's default sound (QApplication::beep).
    virtual void beep();
    // Plain box for notices: no icon, the application title as caption.
    void plainBox(const QString& text);
    // Error box for bad input to a run: error icon, caption "Error".
    void errorBox(const QString& text);
    // Error report for any error no command handles: stop icon, the
    // application title as caption, and text with "." appended unless text
    // is empty or its last character is "." or sorts before it ("!", blank,
    // digits do not: ":" and letters do).
    void errorReport(const QString& text);

    // The application title: the application name, which is the program
    // file's name until start-up sets "Kvirlon".
    static QString applicationTitle();

    enum class Kind { Plain, Error, Report };

protected:
    // Shows one box of the kind with its final text; returns when it is
    // closed.
    virtual void show(Kind kind, const QString& text);
};
