#pragma once

#include <functional>

class QScreen;
class QWidget;

// Puts the window's outer frame in the middle of `screen` (the primary screen
// when null): left = (screen width - outer width) / 2, and likewise the top.
void CentreOnScreen(QWidget& window, const QScreen* screen);

// The outer size is known only once the window manager has framed a shown
// window; `centre` runs once more then, if there is a frame at all.
void CentreAgainWhenFramed(QWidget& window, std::function<void()> centre);
