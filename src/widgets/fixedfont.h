#pragma once
// The fixed-pitch font of the views of bytes (the result pane and the
// difference viewer): DejaVu Sans Mono 9 pt where installed, else the
// system's fixed font at that size.

#include <QFont>

class FixedFont {
public:
    static QFont font();
};
