// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/cell_description.h"

namespace {

// Turns a board cell into spoken Swedish: describeCell shifts the zero-based coordinates by one,
// and content supplies the words for the value, with a fallback for unlisted values.
QString content(CellValue value)
{
    switch (value) {
    case EmptyCell: return QStringLiteral("tom");
    case OwnStone: return QStringLiteral("din sten");
    case OpponentStone: return QStringLiteral("motståndarens sten");
    }
    return QStringLiteral("upptagen");  // a value the intro left
}

} // namespace

QString describeCell(Cell cell, CellValue value)
{
    return QStringLiteral("Kolumn %1, rad %2: %3").arg(cell.x + 1).arg(cell.y + 1).arg(content(value));
}
