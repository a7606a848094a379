// SPDX-License-Identifier: GPL-3.0-or-later
// The game's board and its two flashes: the winning line, which also counts
// the host's way to the next game, and the last stone.
#include "game/game.h"

namespace {

constexpr std::uint8_t RestartAfterTicks = 9;
constexpr std::uint8_t HighlightLastTick = 10;

} // namespace

void Game::ClearBoard()
{
    view.introStopped();
    gameState.board.cells.fill(EmptyCell);
    view.boardCleared();
}

bool Game::IsCellEmpty(std::uint8_t x, std::uint8_t y) const
{
    return gameState.board(x, y) == EmptyCell;
}

void Game::PlaceStone(std::uint8_t x, std::uint8_t y, bool own)
{
    const CellValue value = own ? OwnStone : OpponentStone;
    gameState.board(x, y) = value;
    view.cellDrawn(Cell{x, y}, value);
    view.boardRefreshed();
}

void Game::showFrame(const Board& frame)
{
    gameState.board = frame;
}

void Game::blinkTick()
{
    const CellValue shown = gameState.winLineHidden ? gameState.winValue : EmptyCell;
    for (const Cell& cell : gameState.winLine)
        view.cellDrawn(cell, shown);
    view.boardRefreshed();
    gameState.winLineHidden = !gameState.winLineHidden;

    if (gameState.isHost) {
        ++gameState.restartTicks;
        if (gameState.restartTicks == RestartAfterTicks) {
            gameState.restartTicks = 0;
            SendMessage(RestartRequest{});
        }
    }
}

void Game::highlightTick()
{
    const Cell cell = gameState.lastMove;
    if (gameState.highlightTicks >= HighlightLastTick) {
        view.cellDrawn(cell, gameState.lastMoveValue);
        view.boardRefreshed();
        gameState.highlightTicks = 0;
        view.highlightStopped();
        return;
    }
    view.cellDrawn(cell, gameState.highlightTicks % 2 == 1 ? EmptyCell : gameState.lastMoveValue);
    view.boardRefreshed();
    // The stone goes back into the backing image only: the screen keeps the
    // blank cell until the next refresh or repaint, which is the flash.
    view.cellDrawn(cell, gameState.lastMoveValue);
    ++gameState.highlightTicks;
}
