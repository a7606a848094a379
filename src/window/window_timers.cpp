// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow's flashing timers: tmrBlinkTimer, tmrBsenastTimer.
#include "window/main_window.h"

void MainWindow::tmrBlinkTimer()
{
    game.blinkTick();
}

void MainWindow::tmrBsenastTimer()
{
    game.highlightTick();
}
