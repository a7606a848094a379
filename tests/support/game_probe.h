// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tests' way to set a game's scene up (a name, a turn, a board); the
// game's state is read through Game::state().

#include "game/game.h"

class GameProbe {
public:
    static GameState& stateForSetUp(Game& game) { return game.gameState; }
};
