#pragma once
// Message boxes for the benchmark programs: none is shown, the sound is
// silent, and an error box or report is printed on standard error and
// counted. Header only.

#include <QString>

#include <cstdio>

#include "messageboxes.h"

// Boxes that close themselves; an error report is printed and counted.
class SilentBoxes : public MessageBoxes {
public:
    int errors = 0;
    void beep() override {}

private:
    void show(Kind kind, const QString& text) override {
        if (kind == Kind::Plain) return;
        ++errors;
        std::fprintf(stderr, "box: %s\n", text.toUtf8().constData());
    }
};
