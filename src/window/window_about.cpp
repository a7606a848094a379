// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow's About menu entry: mnuAboutClick.

#include "about/about_window.h"
#include "window/main_window.h"

void MainWindow::mnuAboutClick()
{
    // Whichever window's menu was used, it is the first window that is
    // disabled while the About window is open.
    MainWindow* first = windowOpenedAtStartup();
    if (first)
        first->setEnabled(false);
    if (AboutWindow* open = AboutWindow::openWindow()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* about = new AboutWindow(this, first);
    about->show();
}
