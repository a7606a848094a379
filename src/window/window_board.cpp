// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow's board: ClearBoard, IsCellEmpty, DrawCell, PlaceStone, the click on a cell.
#include "window/main_window.h"
#include "window/picture_box.h"

// Hands board changes and queries to the game, which holds the stones, and turns cell values into
// tiles and left clicks into cells. DrawCell only writes to pctBild's backing image; its refresh()
// brings that to the screen.
void MainWindow::ClearBoard()
{
    game.ClearBoard();
}

bool MainWindow::IsCellEmpty(std::uint8_t x, std::uint8_t y) const
{
    return game.IsCellEmpty(x, y);
}

void MainWindow::DrawCell(std::uint8_t x, std::uint8_t y, CellValue value)
{
    if (const std::optional<Tile> tile = tileForValue(value))
        pctBild->copyTile(tiles[std::size_t(*tile)], x * TileSize, y * TileSize);
}

void MainWindow::PlaceStone(std::uint8_t x, std::uint8_t y, bool own)
{
    game.PlaceStone(x, y, own);
}

void MainWindow::pctBildMouseDown(Qt::MouseButton button, QPoint pixel)
{
    // Negative pixels must go before the division, which rounds towards zero: -1 / TileSize is 0,
    // the first column.
    if (button != Qt::LeftButton || pixel.x() < 0 || pixel.y() < 0)
        return;
    const int column = pixel.x() / TileSize;
    const int row = pixel.y() / TileSize;
    if (column >= BoardSize || row >= BoardSize)
        return;
    game.cellClicked(std::uint8_t(column), std::uint8_t(row));
}
