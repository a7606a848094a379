// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/window_icon.h"

#include "board/tiles.h"

#include <QPainter>

#include <utility>
#include <vector>

namespace {

// Paints the icon from board tiles: a grid of empty cells first, then three stones over it, once
// for each of the two sizes the icon holds.
struct IconCell {
    int column;
    int row;
    Tile tile;
};

std::vector<IconCell> stonesOf(int cells)
{
    if (cells == 2)
        return {{0, 0, Tile::Own}, {1, 1, Tile::Own}, {1, 0, Tile::Opponent}};
    return {{0, 2, Tile::Own}, {1, 3, Tile::Own}, {2, 1, Tile::Opponent}};
}

} // namespace

QImage makeIconImage(int pixels)
{
    // Any size but 16 gives four cells; the image measures cells * TileSize, not `pixels`.
    const int cells = pixels == 16 ? 2 : 4;
    QImage image(cells * TileSize, cells * TileSize, QImage::Format_RGB32);
    QPainter painter(&image);
    const QImage empty = makeTileImage(Tile::Empty);
    // A new QImage is uninitialised, so the empty tiles have to cover all of it.
    for (int row = 0; row < cells; ++row)
        for (int column = 0; column < cells; ++column)
            painter.drawImage(column * TileSize, row * TileSize, empty);
    for (const IconCell& cell : stonesOf(cells))
        painter.drawImage(cell.column * TileSize, cell.row * TileSize, makeTileImage(cell.tile));
    return image;
}

QIcon makeWindowIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(makeIconImage(16)));
    icon.addPixmap(QPixmap::fromImage(makeIconImage(32)));
    return icon;
}
