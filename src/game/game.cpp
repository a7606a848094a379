// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/game.h"

#include "game/game_texts.h"

#include <QRandomGenerator>

// Takes a game through its connection and this player's clicks. A host draws who starts, clears
// the board and greets at once; a guest only marks itself connected and then acts on what
// receiveBytes passes to HandleMessage. The host's path empties the receiver itself, but a guest
// relies on connecting() having run first. State is kept in gameState, while text, drawing and
// bytes go out through the view.
Game::Game(GameView& view, std::function<double()> random)
    : view(view)
    , random(std::move(random))
{
}

void Game::connectedAsHost()
{
    view.introStopped();
    receiver.clear();
    gameState.isHost = true;
    gameState.connected = true;
    startGameAsHost();
}

void Game::connectedAsGuest()
{
    view.introStopped();
    gameState.isHost = false;
    gameState.connected = true;
}

void Game::connecting()
{
    receiver.clear();
}

bool Game::disconnect()
{
    const bool wasConnected = gameState.connected;
    gameState.connected = false;
    return wasConnected;
}

void Game::connectionLost()
{
    view.blinkStopped();
    ClearBoard();
    view.statusChanged(QString());
    gameState.isHost = false;
    view.logLine(QStringLiteral("Ej ansluten."));
    gameState.connected = false;
}

void Game::receiveBytes(QByteArrayView bytes)
{
    for (const Message& message : receiver.feed(bytes))
        HandleMessage(message);
}

void Game::SendMessage(const Message& message)
{
    // A failed send only clears the connected flag; board and turn stay as they are.
    if (!view.send(EncodeMessage(message)))
        gameState.connected = false;
}

double Game::drawRandom()
{
    if (random)
        return random();
    return QRandomGenerator::global()->generateDouble();
}

void Game::showWhetherHostStarts()
{
    if (gameState.hostStarts == 1) {
        view.statusChanged(YourTurnFirst);
        gameState.myTurn = true;
    } else {
        view.statusChanged(WaitForFirstTurn);
        gameState.myTurn = false;
    }
}

void Game::startGameAsHost()
{
    // The cast truncates: a draw of 0.49 gives 0 and the guest starts, 0.5 gives 1 and the host
    // starts.
    gameState.hostStarts = std::uint8_t(drawRandom() * 2);
    showWhetherHostStarts();
    ClearBoard();
    view.processPendingEvents();
    SendMessage(HostHello{gameState.playerName});
}

void Game::cellClicked(std::uint8_t x, std::uint8_t y)
{
    // The range tests must come before IsCellEmpty, which indexes the board without testing x and
    // y.
    if (!gameState.myTurn || x >= BoardSize || y >= BoardSize || !IsCellEmpty(x, y))
        return;
    gameState.lastMove = Cell{x, y};
    gameState.highlightTicks = 0;
    gameState.lastMoveValue = OwnStone;
    gameState.myTurn = false;
    SendMessage(Move{x, y});
    PlaceStone(x, y, true);
    // blinkTick later draws from the winLine and winValue passed here.
    if (FindFive(gameState.board, OwnStone, gameState.winLine, gameState.winValue)) {
        view.statusChanged(QStringLiteral("Du har vunnit!"));
        view.blinkStarted();
    } else {
        view.statusChanged(waitingFor(gameState.opponentName));
    }
}
