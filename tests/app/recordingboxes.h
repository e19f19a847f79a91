#pragma once
// A stand-in for the program's message boxes: records what would have been
// shown, in order, and returns at once (as if OK had been pressed; a
// question gets `answer`). A hook may act "while the box is open", as a user
// or the system could.

#include <QString>
#include <QStringList>

#include <functional>

#include "messageboxes.h"

class RecordingBoxes : public MessageBoxes {
public:
    // "beep", "plain:<text>", "error:<text>", "report:<text>", "question:<text>"
    QStringList events;
    bool answer = false;  // what each question is answered
    std::function<void(const QString& event)> whileShown;

    void beep() override { events << QStringLiteral("beep"); }

private:
    void show(Kind kind, const QString& text) override {
        const QString event = (kind == Kind::Plain   ? QStringLiteral("plain:")
                               : kind == Kind::Error ? QStringLiteral("error:")
                                                     : QStringLiteral("report:")) +
                              text;
        events << event;
        if (whileShown) whileShown(event);
    }
    bool ask(const QString& text) override {
        const QString event = QStringLiteral("question:") + text;
        events << event;
        if (whileShown) whileShown(event);
        return answer;
    }
};
