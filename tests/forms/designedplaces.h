#pragma once
// The designed places and sizes of the controls of the two windows: one
// table for each window, one row for each control, and one check that
// reads a row and words its failure from the same row.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>

#include <ostream>

struct DesignedPlace {
    const char* name;    // the control's object name
    const char* parent;  // the object name of the control it stands in
    int x, y;            // in the parent
    int width;           // -1: as wide as its text (a label sized to it)
    int height;
};

inline std::ostream& operator<<(std::ostream& os, const DesignedPlace& p) {
    os << p.name << " in " << p.parent << " at " << p.x << "," << p.y << ", ";
    if (p.width < 0)
        os << "as wide as its text";
    else
        os << p.width;
    return os << " x " << p.height;
}

inline void PrintTo(const DesignedPlace& p, std::ostream* os) {
    *os << p;
}

// Passes when `root` holds the control of the row, in its parent, at its
// place and with its size.
inline ::testing::AssertionResult standsAtItsPlace(const QWidget& root, const DesignedPlace& p) {
    const auto* w = root.objectName() == QLatin1String(p.name)
                        ? &root
                        : root.findChild<QWidget*>(QString::fromLatin1(p.name));
    if (w == nullptr) return ::testing::AssertionFailure() << "no control " << p.name;
    const QWidget* parent = w->parentWidget();
    const QRect g = w->geometry();
    int width = p.width;
    if (width < 0) {
        const auto* label = qobject_cast<const QLabel*>(w);
        if (label == nullptr) return ::testing::AssertionFailure() << p.name << " is no label";
        // Sized to its text: at most two pixels wider than it.
        const int text = label->fontMetrics().horizontalAdvance(label->text());
        width = g.width() >= text && g.width() <= text + 2 ? g.width() : text;
    }
    if (parent != nullptr && parent->objectName() == QLatin1String(p.parent) &&
        g == QRect(p.x, p.y, width, p.height))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "designed: " << p << "; found in "
           << (parent ? parent->objectName().toStdString() : std::string("no parent")) << " at "
           << g.x() << "," << g.y() << ", " << g.width() << " x " << g.height();
}

// The main window (TForm1).
inline constexpr DesignedPlace kMainWindowPlaces[] = {
    {"Panel1", "Form1", 0, 0, 656, 17},
    {"Gauge1", "Panel1", 2, 2, 652, 13},
    {"Panel2", "Form1", 0, 448, 656, 21},
    {"Label14", "Panel2", 2, 2, 652, 17},
    {"Panel3", "Form1", 0, 17, 656, 431},
    {"GroupBox1", "Panel3", 2, 2, 652, 175},
    {"Panel5", "Panel3", 2, 177, 652, 252},
    {"GroupBox3", "Panel5", 2, 2, 648, 248},
    {"Memo1", "GroupBox3", 2, 15, 644, 231},
    {"BitBtn1", "GroupBox1", 16, 14, 97, 25},
    {"ComboBox1", "GroupBox1", 120, 16, 377, 21},
    {"BitBtn2", "GroupBox1", 16, 54, 97, 25},
    {"ComboBox2", "GroupBox1", 120, 56, 377, 21},
    {"BitBtn3", "GroupBox1", 16, 94, 97, 25},
    {"Edit1", "GroupBox1", 120, 96, 377, 21},
    {"GroupBox2", "GroupBox1", 512, 10, 129, 111},
    {"BitBtn4", "GroupBox1", 176, 136, 97, 25},
    {"CheckBox5", "GroupBox1", 336, 124, 217, 17},
    {"CheckBox6", "GroupBox1", 336, 148, 217, 17},
    {"SB_Clear", "GroupBox1", 296, 136, 23, 22},
    {"SBPauseResume", "GroupBox1", 138, 122, 23, 22},
    {"SB_Exit", "GroupBox1", 138, 147, 23, 22},
    {"SpeedButton1", "GroupBox1", 616, 144, 23, 22},
    {"SB_99Play", "GroupBox1", 8, 120, 23, 22},
    {"SB_99Pause", "GroupBox1", 8, 145, 23, 22},
    {"Animate1", "GroupBox1", 32, 120, 48, 50},
    {"CheckBox1", "GroupBox2", 16, 16, 89, 17},
    {"CheckBox2", "GroupBox2", 16, 40, 89, 17},
    {"CheckBox3", "GroupBox2", 16, 64, 89, 17},
    {"CheckBox4", "GroupBox2", 16, 88, 97, 17},
};

// The About box (TAboutBox).
inline constexpr DesignedPlace kAboutBoxPlaces[] = {
    {"Panel1", "AboutBox", 8, 8, 281, 169},     {"ProgramIcon", "Panel1", 8, 8, 65, 57},
    {"ProductName", "Panel1", 88, 16, -1, 13},  {"Version", "Panel1", 88, 40, -1, 13},
    {"Copyright", "Panel1", 8, 80, -1, 13},     {"Comments", "Panel1", 8, 112, 257, 41},
    {"OKButton", "AboutBox", 111, 188, 75, 25},
};
