// SPDX-License-Identifier: GPL-3.0-or-later
// The window's request for the player's eye: the desktop's own (the urgency
// of the window on X11, the activation request on Wayland), which ends when
// the window is activated.
#include "window/main_window.h"

#include <QApplication>

void MainWindow::askForAttention()
{
    if (isActiveWindow())
        return;
    QApplication::alert(this, 0);
}
