// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/five_in_row.h"

#include <bit>
#include <cstring>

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

namespace {

static_assert(BoardSize == 32, "a row of cells is one 32-bit word");
using RowBits = std::array<std::uint32_t, BoardSize>;

constexpr int LastStartRow = BoardSize - 5;  // the last row a line down can start in
// Below the last start row, only lines to the right start, in columns up to
// the same bound: the corner block starts none.
constexpr std::uint32_t StartColumnsOfLastRows = (1u << (LastStartRow + 1)) - 1;

// Bit x of row y is set where cell (x, y) holds `value`. Eight cells are
// compared at a time, without a branch: the byte of `diff` is zero exactly
// where a cell holds the value, and the top bit of each zero byte is gathered.
RowBits rowsHolding(const Board& board, CellValue value)
{
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t Gather = 0x0102040810204080ull;  // the bytes' top bits into the top byte, in order
    const std::uint64_t pattern = 0x0101010101010101ull * value;
    const auto holding = [&](const CellValue* eight) {
        std::uint64_t cells = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&cells, eight, 8);
        } else {
            for (int i = 0; i < 8; ++i)
                cells |= std::uint64_t(eight[i]) << (8 * i);
        }
        const std::uint64_t diff = cells ^ pattern;
        const std::uint64_t zeroBytes = ~(((diff & Low7) + Low7) | diff | Low7);
        return std::uint32_t(((zeroBytes >> 7) * Gather) >> 56);
    };
    RowBits rows{};
    const CellValue* const cells = board.cells.data();
    std::uint32_t* const bits = rows.data();
    for (int y = 0; y < BoardSize; ++y) {
        const CellValue* const row = cells + y * BoardSize;
        bits[y] = holding(row) | holding(row + 8) << 8 | holding(row + 16) << 16 | holding(row + 24) << 24;
    }
    return rows;
}

// The columns of row y where a line of five of the rows' value starts, in any direction.
std::uint32_t fiveStarts(const RowBits& rows, int y)
{
    const std::uint32_t* const row = rows.data() + y;
    std::uint32_t starts = row[0] & row[0] >> 1 & row[0] >> 2 & row[0] >> 3 & row[0] >> 4;
    if (y <= LastStartRow) {
        const std::uint32_t down = row[0] & row[1] & row[2] & row[3] & row[4];
        const std::uint32_t downRight = row[0] & row[1] >> 1 & row[2] >> 2 & row[3] >> 3 & row[4] >> 4;
        const std::uint32_t downLeft = row[0] & row[1] << 1 & row[2] << 2 & row[3] << 3 & row[4] << 4;
        starts |= down | downRight | downLeft;
    }
    return starts;
}

} // namespace

// The same scan as a look at every cell holding `value` with CheckFiveAt,
// row by row: the line found, and what the fields hold when there is none,
// are those of that scan.
bool FindFive(const Board& board, CellValue value, WinLine& winLine, CellValue& winValue)
{
    const RowBits rows = rowsHolding(board, value);
    for (int y = 0; y < BoardSize; ++y)
        if (const std::uint32_t starts = fiveStarts(rows, y))
            return CheckFiveAt(board, std::int16_t(std::countr_zero(starts)), std::int16_t(y), value, winLine,
                               winValue);
    // No five: the scan's last call that examined a direction left winLine,
    // and any call at all left winValue.
    for (int y = BoardSize - 1; y >= 0; --y) {
        const std::uint32_t startColumns = y <= LastStartRow ? ~0u : StartColumnsOfLastRows;
        if (const std::uint32_t examined = rows[std::size_t(y)] & startColumns) {
            const auto lastX = std::int16_t(BoardSize - 1 - std::countl_zero(examined));
            CheckFiveAt(board, lastX, std::int16_t(y), value, winLine, winValue);
            return false;
        }
    }
    for (const std::uint32_t row : rows)
        if (row != 0)
            winValue = value;
    return false;
}
