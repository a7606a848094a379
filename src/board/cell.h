// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

// 0 empty, 1 own stone, 2 the partner's stone, always seen from this copy.
// The intro may leave other values; they have no tile and count as occupied.
using CellValue = std::uint8_t;

constexpr CellValue EmptyCell = 0;
constexpr CellValue OwnStone = 1;
constexpr CellValue OpponentStone = 2;

constexpr int BoardSize = 32;
constexpr int CellCount = BoardSize * BoardSize;
constexpr int TileSize = 8;
constexpr int BoardPixels = BoardSize * TileSize;

struct Cell {
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// Row after row: cell (x, y) is byte y * 32 + x.
struct Board {
    std::array<CellValue, CellCount> cells{};

    CellValue& operator()(int x, int y) { return cells[std::size_t(y * BoardSize + x)]; }
    CellValue operator()(int x, int y) const { return cells[std::size_t(y * BoardSize + x)]; }
};
