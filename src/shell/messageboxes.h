#pragma once
// The program's three kinds of message box, its one question, and its one
// sound.
//
// Every box is modal for the whole application, centred on the screen and
// returns when closed. The message boxes have the one button "OK" (Enter
// and Esc both press it). Tests put a recording double in place of the real
// boxes by overriding beep(), show() and ask(). Callers decide about the
// sound: call beep() first where a box is to be heard.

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

    // A yes/no question: question icon, the application title as caption,
    // the buttons «Да» and «Нет». Enter and Esc press «Нет», and closing the
    // box any other way counts as «Нет». True only when «Да» was pressed.
    bool question(const QString& text);

    // The application title: the application name, which is the program
    // file's name until start-up sets "Kvirlon".
    static QString applicationTitle();

    enum class Kind { Plain, Error, Report };

protected:
    // Shows one box of the kind with its final text; returns when it is
    // closed.
    virtual void show(Kind kind, const QString& text);
    // Shows the question box; true when «Да» was pressed.
    virtual bool ask(const QString& text);
};
