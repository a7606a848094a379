// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/tiles.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

// One string per pixel row, one letter per pixel, left to right.
constexpr std::array<std::array<std::string_view, TileSize>, 3> TileRows{{
    {"WLLLLLLW", "LMMMMMMD", "LMMMMMMD", "LMMMMMMD", "LMMMMMMD", "LMMMMMMD", "LMMMMMMD", "WDDDDDDW"},
    {"WLLLLLLW", "LKKMMKKD", "LKGKKGKD", "LMKGGKMD", "LMKGGKMD", "LKGKKGKD", "LKKMMKKD", "WDDDDDDW"},
    {"WLLLLLLW", "LMKKKKMD", "LKRRRRKD", "LKRRRRKD", "LKRRRRKD", "LKRRRRKD", "LMKKKKMD", "WDDDDDDW"},
}};

// Makes the board's pictures from tables of letters. A letter becomes a colour here, tilePixel
// looks up one pixel, and the image makers fill a single tile or a whole board from it, while
// tileForValue picks the tile for a cell value.
constexpr QRgb letterColour(char letter)
{
    switch (letter) {
    case 'W': return qRgb(252, 254, 252);
    case 'L': return qRgb(236, 234, 236);
    case 'M': return qRgb(212, 210, 212);
    case 'D': return qRgb(180, 182, 180);
    case 'K': return qRgb(4, 2, 4);
    case 'G': return qRgb(4, 254, 4);
    case 'R': return qRgb(252, 2, 4);
    }
    return qRgb(0, 0, 0);
}

} // namespace

QRgb tilePixel(Tile tile, int column, int row)
{
    // The order of the Tile values must match the order of the tables, and the row index comes
    // before the column. Nothing checks the range: both must be 0 to 7.
    return letterColour(TileRows[std::size_t(tile)][std::size_t(row)][std::size_t(column)]);
}

QImage makeTileImage(Tile tile)
{
    QImage image(TileSize, TileSize, QImage::Format_RGB32);
    for (int row = 0; row < TileSize; ++row)
        for (int column = 0; column < TileSize; ++column)
            image.setPixel(column, row, tilePixel(tile, column, row));
    return image;
}

QImage makeBoardImage(Tile tile)
{
    // This format holds one 32-bit QRgb per pixel, so a row of 256 is 1024 bytes and can be copied
    // as a block.
    QImage image(BoardPixels, BoardPixels, QImage::Format_RGB32);
    // Each pixel row repeats the tile's row; rows are written whole, as the
    // board is made at every window's start.
    std::array<QRgb, BoardPixels> row;
    // Tile row 3, for example, is built once and copied to board rows 3, 11, 19 and so on up to
    // 251.
    for (int tileRow = 0; tileRow < TileSize; ++tileRow) {
        for (int x = 0; x < BoardPixels; ++x)
            row[std::size_t(x)] = tilePixel(tile, x % TileSize, tileRow);
        for (int y = tileRow; y < BoardPixels; y += TileSize)
            std::memcpy(image.scanLine(y), row.data(), sizeof row);
    }
    return image;
}

std::optional<Tile> tileForValue(CellValue value)
{
    switch (value) {
    case EmptyCell: return Tile::Empty;
    case OwnStone: return Tile::Own;
    case OpponentStone: return Tile::Opponent;
    }
    return std::nullopt;
}
