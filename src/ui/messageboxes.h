#pragma once
// The program's three kinds of message box, and its one sound.
//
// Every box is modal for the whole application, centred on the screen, has
// the one button "OK" (Enter and Esc both press it) and returns when closed.
// The methods are virtual so that tests can put a recording double in place
// of the real boxes. Callers decide about the sound: call beep() first where
// a box is to be heard.

#include <QString>

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // The application's default sound (QApplication::beep).
    virtual void beep();
    // Plain box for notices: no icon, the application title as caption.
    virtual void plainBox(const QString& text);
    // Error box for bad input to a run: error icon, caption "Error".
    virtual void errorBox(const QString& text);
    // Error report for any error no command handles: the text after
    // withFullStop(), stop icon, the application title as caption.
    virtual void errorReport(const QString& text);

    // text with "." appended, unless text is empty or its last character is
    // "." or sorts before it ("!", blank, digits do not: ":" and letters do).
    static QString withFullStop(const QString& text);

    // The application title: the application name, which is the program
    // file's name until start-up sets "Kvirlon".
    static QString applicationTitle();
};
