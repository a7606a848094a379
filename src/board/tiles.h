// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/cell.h"

#include <QImage>
#include <QRgb>

#include <optional>

// The three 8 x 8 tiles that every cell is drawn with.
enum class Tile { Empty, Own, Opponent };

// The tile's colour at (column, row), straight from the pixel tables.
QRgb tilePixel(Tile tile, int column, int row);

// The tile as an 8 x 8 image in QImage::Format_RGB32.
QImage makeTileImage(Tile tile);

// The whole 256 x 256 board with `tile` in every cell, in QImage::Format_RGB32.
QImage makeBoardImage(Tile tile);

// The tile a cell value is drawn with; none for values 3 and above.
std::optional<Tile> tileForValue(CellValue value);
