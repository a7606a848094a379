// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Activates `window` again when a window or box of its own has closed, as a
// window manager would (there may be none), and tells a screen reader where
// its focus is once it is active: Qt tells of a focus only when it moves,
// and the focus stayed where it was while the window was away. The focus
// goes where the window puts its own (the game window's to its input line).
void returnFocusTo(QWidget* window);
