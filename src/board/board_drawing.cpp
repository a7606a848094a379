// MainWindow's board operations: ClearBoard, IsCellEmpty, DrawCell, PlaceStone.

#include "window/main_window.h"
#include "window/picture_box.h"

void MainWindow::ClearBoard()
{
    state.stopAnimation = true;
    pctBild->clear();
    // Column by column, as the board has always been drawn.
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y) {
            state.board(x, y) = EmptyCell;
            pctBild->copyTile(tiles[std::size_t(Tile::Empty)], x * TileSize, y * TileSize);
        }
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
}
