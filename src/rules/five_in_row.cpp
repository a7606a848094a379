// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/five_in_row.h"

namespace {

struct Direction {
    int dx;
    int dy;
};

// Right, down, down-right, down-left: the order decides which of two lines that
// share a start cell is reported.
constexpr std::array<Direction, 4> Directions{{{1, 0}, {0, 1}, {1, 1}, {-1, 1}}};

constexpr bool staysOnBoard(int x, int y, Direction d)
{
    const int lastX = x + 4 * d.dx;
    const int lastY = y + 4 * d.dy;
    return lastX >= 0 && lastX < BoardSize && lastY >= 0 && lastY < BoardSize;
}

} // namespace

bool CheckFiveAt(const Board& board, std::int16_t x, std::int16_t y, CellValue value,
                 WinLine& winLine, CellValue& winValue)
{
    winValue = value;
    for (const Direction d : Directions) {
        if (!staysOnBoard(x, y, d))
            continue;
        int matches = 0;
        for (int i = 0; i < 5; ++i) {
            const int cx = x + i * d.dx;
            const int cy = y + i * d.dy;
            winLine[std::size_t(i)] = Cell{std::uint8_t(cx), std::uint8_t(cy)};
            if (board(cx, cy) == value)
                ++matches;
        }
        if (matches == 5)
            return true;
    }
    return false;
}

bool FindFive(const Board& board, CellValue value, WinLine& winLine, CellValue& winValue)
{
    for (std::int16_t y = 0; y < BoardSize; ++y)
        for (std::int16_t x = 0; x < BoardSize; ++x)
            if (board(x, y) == value && CheckFiveAt(board, x, y, value, winLine, winValue))
                return true;
    return false;
}
