// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/cell.h"

#include <QAccessible>
#include <QObject>

#include <array>
#include <functional>

class PictureBox;

// The board as a screen reader moves on it: a canvas whose 32 x 32 cells are
// its children, the cell under the keyboard's cursor the focused one. Each
// move of the cursor focuses that cell, so that the screen reader says it
// ("Kolumn 18, rad 20: tom") at once.
//
// The board is no table to the screen reader: Orca reads a whole row of a
// table when the row changes, and a canvas's cells are read one at a time.
class BoardSpeech : public QObject {
    Q_OBJECT
public:
    // What the cells say, and where the cursor is; both asked when needed.
    // Made before the board's interface, which the factory makes from it.
    BoardSpeech(PictureBox* board, std::function<QString(Cell)> describe, std::function<Cell()> cursor);
    ~BoardSpeech() override;

    // Tells the screen reader that the cursor's cell has the focus; nothing
    // while the board has none.
    void cursorMoved();
    // Tells it that the cell now says something else (a stone was laid).
    void cellChanged(Cell cell);

    PictureBox* board() const;
    QString describe(Cell cell) const { return describer(cell); }
    Cell cursor() const { return cursorOf(); }
    // The cell's interface, made and registered the first time it is asked for.
    QAccessibleInterface* cellInterface(int index);

    static QAccessibleInterface* accessible(const QString& className, QObject* object);

private:
    std::function<QString(Cell)> describer;
    std::function<Cell()> cursorOf;
    std::array<QAccessible::Id, CellCount> cells{};
};
