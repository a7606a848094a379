#pragma once

#include "board/cell.h"

#include <QImage>
#include <QRgb>

// The three 8 x 8 tiles that every cell is drawn with.
enum class Tile { Empty, Own, Opponent };

// The tile's colour at (column, row), straight from the pixel tables.
QRgb TilePixel(Tile tile, int column, int row);

// The tile as an 8 x 8 image in QImage::Format_RGB32.
QImage MakeTileImage(Tile tile);

// The whole 256 x 256 board with `tile` in every cell, in QImage::Format_RGB32.
QImage MakeBoardImage(Tile tile);

// The tile a cell value is drawn with; false for values that have none (3 and above).
bool TileForValue(CellValue value, Tile& tile);
