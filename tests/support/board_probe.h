// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a window's board holds and what its picture shows, cell by cell.

#include "board/tiles.h"
#include "support/window_probe.h"
#include "window/picture_box.h"

#include <QImage>
#include <QPalette>

#include <optional>

// The tile that the board picture's backing image shows at cell (x, y), if
// it is one of the three.
inline std::optional<Tile> shownTile(MainWindow& window, int x, int y)
{
    const QImage cell =
        WindowProbe(window).pctBild()->backingImage().copy(x * TileSize, y * TileSize, TileSize, TileSize);
    for (const Tile tile : {Tile::Empty, Tile::Own, Tile::Opponent})
        if (cell == makeTileImage(tile))
            return tile;
    return std::nullopt;
}

inline bool shows(MainWindow& window, int x, int y, Tile tile)
{
    return shownTile(window, x, y) == tile;
}

// True when the 8 x 8 block of cell (x, y) in the board picture shows `value`:
// its tile, or for a value without one the picture's background.
inline bool cellShows(const PictureBox& board, int x, int y, std::uint8_t value)
{
    const std::optional<Tile> tile = tileForValue(value);
    const bool hasTile = tile.has_value();
    const QImage tileImage = hasTile ? makeTileImage(*tile) : QImage();
    const QRgb background = board.palette().color(QPalette::Base).rgb();
    for (int row = 0; row < TileSize; ++row)
        for (int column = 0; column < TileSize; ++column) {
            const QRgb expected = hasTile ? tileImage.pixel(column, row) : background;
            if (board.backingImage().pixel(x * TileSize + column, y * TileSize + row) != expected)
                return false;
        }
    return true;
}

// No stone in the window's state (its picture is not looked at).
inline bool noStones(MainWindow& window)
{
    for (const CellValue cell : WindowProbe(window).state().board.cells)
        if (cell != EmptyCell)
            return false;
    return true;
}

// Every cell empty, on the board and in its picture.
inline bool boardIsEmpty(MainWindow& window)
{
    if (!noStones(window))
        return false;
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y)
            if (!shows(window, x, y, Tile::Empty))
                return false;
    return true;
}
