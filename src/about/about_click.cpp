#include "window/main_window.h"

void MainWindow::mnuAboutClick()
{
    // The About window arrives with its own change.
}
