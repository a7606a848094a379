// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>

// The program's icon, drawn from the board's tiles: 2 x 2 cells at 16 pixels
// and 4 x 4 cells at 32 pixels.
QImage makeIconImage(int pixels);
QIcon makeWindowIcon();
