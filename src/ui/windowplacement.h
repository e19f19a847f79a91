#pragma once
// Helpers shared by the program's windows.

#include <QWidget>

// Paints the window's background in the button-face colour of its palette
// (the colour of buttons, panels and dialogs), inherited by its children.
void useButtonFaceColour(QWidget& window);

// Moves the top-level window so that it stands in the middle of the available
// area of its screen (or the primary screen when it has none yet).
void centreOnScreen(QWidget& window);
