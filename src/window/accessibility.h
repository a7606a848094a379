// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>

// The game's own widgets as a screen reader sees them: the game window with
// its open popup menu, the board a focusable canvas, the menu button a button
// that can be pressed. A picture box's role is set with setAccessibleRole;
// the game window installs the factory.

void setAccessibleRole(QWidget& widget, QAccessible::Role role);
QAccessibleInterface* gameAccessible(const QString& className, QObject* object);
