// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QScreen;
class QWidget;

// Puts the window's outer frame in the middle of `screen` (the primary screen
// when null): left = (screen width - outer width) / 2, and likewise the top.
void centreOnScreen(QWidget& window, const QScreen* screen);

// Centres the window on `screen()` now, and once more after its first show:
// the outer size is known only once the window manager has framed a shown
// window, so that second centring happens only if there is a frame at all.
void centreNowAndOnFirstShow(QWidget& window, std::function<const QScreen*()> screen);
