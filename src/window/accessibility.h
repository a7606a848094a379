#pragma once

#include <QAccessible>

// The picture boxes as a screen reader sees them: the board a focusable
// canvas, the menu button a button that can be pressed. The role is set on the
// box with SetAccessibleRole; the factory is installed by the game window.
class PictureBox;

void SetAccessibleRole(PictureBox& box, QAccessible::Role role);
QAccessibleInterface* PictureBoxAccessible(const QString& className, QObject* object);
