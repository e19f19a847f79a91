#pragma once
// Helpers shared by the program's windows.

#include <QWidget>

// Paints the window's background in the button-face colour of its palette
// (the colour of buttons, panels and dialogs), inherited by its children.
void useButtonFaceColour(QWidget& window);

// Moves the top-level window so that it stands in the middle of the available
// area of its screen (or the primary screen when it has none yet), together
// with the frame a window manager puts around it: the window's own frame
// once it has one, otherwise that of another visible window of the program
// (a box is placed before its frame exists, and one window manager frames
// the program's windows alike); no frame without a window manager.
void centreOnScreen(QWidget& window);

// The place of a window of size `client` whose frame reaches `frame` beyond
// it, such that window and frame together stand in the middle of `area`.
QRect centredClientRect(const QSize& client, const QMargins& frame, const QRect& area);
