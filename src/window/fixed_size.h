// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

class QWidget;

// Gives a top-level window a fixed size that survives a maximize request.
//
// On Wayland, Qt's own title bar offers a maximize button even for a window
// of fixed size, and a maximized surface must take the size the compositor
// configures: one of a fixed size is a protocol error that ends the program.
// There the window's size limits are therefore lifted as soon as it asks to be
// maximized or full-screen, the controls keeping their places, and the fixed
// size comes back once the compositor has made it normal again. Elsewhere the
// window manager keeps a fixed-size window as it is.
void setFixedWindowSize(QWidget& window, QSize size);
