// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/cell.h"
#include "rules/five_in_row.h"

#include <QString>

#include <cstdint>

// Everything one game knows about itself. Each window's game has its own.
struct GameState {
    Board board{};
    bool isHost = false;
    bool connected = false;
    QString playerName;
    QString opponentName;
    bool myTurn = false;
    std::uint8_t hostStarts = 0;
    std::uint8_t restartTicks = 0;
    WinLine winLine{};
    CellValue winValue = 0;
    bool winLineHidden = false;
    Cell lastMove{};
    CellValue lastMoveValue = 0;
    std::uint8_t highlightTicks = 0;
};
