// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/cell.h"
#include "effects/animation_file.h"
#include "rules/five_in_row.h"

#include <QString>

#include <cstdint>
#include <vector>

// Everything one game window knows about its game. Each window has its own.
struct GameState {
    QString appPath;                 // the program's folder, ending in "/"
    Board board{};
    // Held only while an intro plays: one set of frames then, none otherwise.
    std::vector<AnimationFrames> frames;
    std::uint8_t animFrame = 0;
    std::uint8_t animLastFrame = 0;
    bool isHost = false;
    bool unloading = false;
    bool connected = false;
    QString peerAddress;
    QString playerName;
    QString opponentName;
    bool myTurn = false;
    std::uint8_t hostStarts = 0;
    bool stopAnimation = false;
    std::uint8_t restartTicks = 0;
    WinLine winLine{};
    CellValue winValue = 0;
    bool winLineHidden = false;
    Cell lastMove{};
    CellValue lastMoveValue = 0;
    std::uint8_t highlightTicks = 0;
};
