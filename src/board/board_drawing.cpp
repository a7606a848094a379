// MainWindow's board operations: ClearBoard, IsCellEmpty, DrawCell, PlaceStone.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/main_window.h"
#include "window/picture_box.h"

void MainWindow::ClearBoard()
{
    state.stopAnimation = true;
    state.board.cells.fill(EmptyCell);
    // The empty tiles cover the whole picture: no background shows between them.
    pctBild->copyImage(emptyBoard);
    pctBild->refresh();
}

bool MainWindow::IsCellEmpty(std::uint8_t x, std::uint8_t y) const
{
    return state.board(x, y) == EmptyCell;
}

void MainWindow::DrawCell(std::uint8_t x, std::uint8_t y, CellValue value)
{
    if (const std::optional<Tile> tile = tileForValue(value))
        pctBild->copyTile(tiles[std::size_t(*tile)], x * TileSize, y * TileSize);
}

void MainWindow::PlaceStone(std::uint8_t x, std::uint8_t y, bool own)
{
    const CellValue value = own ? OwnStone : OpponentStone;
    state.board(x, y) = value;
    DrawCell(x, y, value);
    pctBild->refresh();
    if (!own)
        announcePartnerStone(Cell{x, y});
}
