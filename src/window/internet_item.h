// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// The menu's checkable "Spela via internet": checked, it opens the window's
// port on the home router (or says why not in the log), the friend's address
// put on the clipboard; unchecked, it gives the port back. `listening` tells
// whether the window listens at all; `log` writes a line in its log.
QAction* addInternetItem(QMenu& menu, QWidget& window, quint16 port, std::function<bool()> listening,
                         std::function<void(const QString&)> log);
