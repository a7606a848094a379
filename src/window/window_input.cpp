// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow's input line: txtInputEnter.
#include "window/main_window.h"

#include <QLineEdit>

void MainWindow::txtInputEnter()
{
    if (txtInput->text().isEmpty())
        return;
    const QString line = txtInput->text();
    txtInput->clear();
    game.lineTyped(line);
}
