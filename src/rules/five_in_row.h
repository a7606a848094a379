// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/cell.h"

#include <array>
#include <cstdint>

using WinLine = std::array<Cell, 5>;

// Whether one of the four lines of five that start at (x, y) holds `value` in
// every cell. Sets winValue on every call; winLine holds the cells of the last
// direction examined, so it is only meaningful when the result is true.
bool CheckFiveAt(const Board& board, std::int16_t x, std::int16_t y, CellValue value,
                 WinLine& winLine, CellValue& winValue);

// Scans the board row by row, left to right, and stops at the first cell that
// starts a line of five of `value`.
bool FindFive(const Board& board, CellValue value, WinLine& winLine, CellValue& winValue);
