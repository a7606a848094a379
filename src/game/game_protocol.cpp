// SPDX-License-Identifier: GPL-3.0-or-later
// The game's side of the protocol: HandleMessage and one handler per message type.
#include "game/game.h"

#include "game/game_texts.h"
#include "net/name_bound.h"
#include "text/visible_cut.h"
#include "text/visible_text.h"

namespace {

// A name goes on over reads as long as its partner sends it, up to the bound.
void appendToName(QString& name, const QString& part)
{
    name += part;
    // Cutting the joined name, not the part, keeps the total within LongestPlayerName however many
    // parts arrive.
    name = cutVisibly(name, LongestPlayerName);
}

} // namespace

// Dispatches on the type the message holds. A game opens with HostHello, which the guest answers
// with GuestHello, which the host answers with StartInfo. A restart goes RestartRequest,
// RestartReady, and then HostHello, so it runs the same opening again.
void Game::HandleMessage(const Message& message)
{
    std::visit(Overloaded{
        [this](const HostHello& hello) { handleHostHello(hello); },
        [this](const GuestHello& hello) { handleGuestHello(hello); },
        [this](const Chat& chat) { handleChat(chat); },
        [this](const StartInfo& info) { handleStartInfo(info); },
        [this](const Move& move) { handleMove(move); },
        [this](const RestartRequest&) { handleRestartRequest(); },
        [this](const RestartReady&) { handleRestartReady(); },
    }, message);
}

void Game::handleHostHello(const HostHello& hello)
{
    // A further part of a long name returns before the reply, so a hello in several parts is
    // answered once, at its first part.
    if (hello.rest) {
        appendToName(gameState.opponentName, hello.name);
        return;
    }
    view.blinkStopped();
    // Every restart brings a new hello; without the clear, "Eva" would become "EvaEva".
    gameState.opponentName.clear();
    appendToName(gameState.opponentName, hello.name);
    SendMessage(GuestHello{gameState.playerName});
}

void Game::handleGuestHello(const GuestHello& hello)
{
    if (hello.rest) {
        appendToName(gameState.opponentName, hello.name);
        return;
    }
    gameState.opponentName.clear();
    appendToName(gameState.opponentName, hello.name);
    SendMessage(StartInfo{gameState.hostStarts});
}

void Game::handleChat(const Chat& chat)
{
    view.chatReceived(visibleText(chat.line));
}

void Game::handleStartInfo(const StartInfo& info)
{
    ClearBoard();
    gameState.hostStarts = info.hostStarts;
    // The guest reads this: 0 gives it the first move, and any other value leaves it waiting for
    // the host.
    if (gameState.hostStarts == 0) {
        gameState.myTurn = true;
        view.statusChanged(YourTurnFirst);
    } else {
        view.statusChanged(waitingFor(gameState.opponentName));
        gameState.myTurn = false;
    }
}

void Game::handleMove(const Move& move)
{
    const auto [x, y] = move;
    // There is no referee: the partner's stone replaces whatever the cell held.
    PlaceStone(x, y, false);
    // The stone must be on the board before the search, which reads gameState.board.
    const bool lost = FindFive(gameState.board, OpponentStone, gameState.winLine, gameState.winValue);
    view.partnerMoved(Cell{x, y});
    if (lost) {
        view.statusChanged(QStringLiteral("Du har förlorat!"));
        view.blinkStarted();
    } else {
        // Only a move that does not win hands over the turn; after a loss myTurn stays as it was.
        gameState.myTurn = true;
        view.statusChanged(QStringLiteral("Din tur att lägga"));
        gameState.lastMove = Cell{x, y};
        gameState.highlightTicks = 0;
        gameState.lastMoveValue = OpponentStone;
    }
}

void Game::handleRestartRequest()
{
    ClearBoard();
    SendMessage(RestartReady{});
}

void Game::handleRestartReady()
{
    view.blinkStopped();
    // The starter alternates between games: 1 becomes 0, and 0 becomes 1. The flip must come
    // before the HostHello below, because the guest's answer to it makes handleGuestHello send
    // this value in StartInfo.
    gameState.hostStarts = gameState.hostStarts == 1 ? 0 : 1;
    showWhetherHostStarts();
    ClearBoard();
    SendMessage(HostHello{gameState.playerName});
}
