// MainWindow's game protocol: HandleMessage and its handlers, the host's draw and game start, pctBildMouseDown.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "net/message_codec.h"
#include "net/name_bound.h"
#include "text/visible_cut.h"
#include "text/visible_text.h"
#include "window/main_window.h"
#include "window/nested_events.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

namespace {

// Runs one player's side of the game from incoming messages and mouse clicks. The host draws who
// begins and sends HostHello, the guest answers with GuestHello, and the host then sends
// StartInfo, after which the two trade moves. A restart request and its answer lead back to
// HostHello. The steps share `state`: hostStarts must be settled before HostHello goes out, since
// the guest's answer makes the host send it, and myTurn decides whether a click counts.
const QString YourTurnFirst = QStringLiteral("Du börjar!");
const QString WaitForFirstTurn = QStringLiteral("Spelet har börjat - väntar på att det ska bli din tur");

QString waitingFor(const QString& opponentName)
{
    return QStringLiteral("Väntar på att ") + visibleText(opponentName) + QStringLiteral(" ska lägga");
}

// A name goes on over reads as long as its partner sends it, up to the bound.
void appendToName(QString& name, const QString& part)
{
    // The bound applies to the joined name, so many short parts cannot add up past it.
    name = cutVisibly(name + part, LongestPlayerName);
}

} // namespace

double MainWindow::drawRandom()
{
    if (windowOptions.random)
        return windowOptions.random();
    return QRandomGenerator::global()->generateDouble();
}

void MainWindow::showWhetherHostStarts()
{
    if (state.hostStarts == 1) {
        SetStatus(YourTurnFirst);
        state.myTurn = true;
    } else {
        SetStatus(WaitForFirstTurn);
        state.myTurn = false;
    }
}

void MainWindow::startGameAsHost()
{
    NestedEvents nested(*this);
    // generateDouble() stays below 1, so doubling and truncating gives 0 or 1: 0.3 becomes 0, 0.7
    // becomes 1.
    state.hostStarts = std::uint8_t(drawRandom() * 2);
    showWhetherHostStarts();
    ClearBoard();
    processPendingEvents();
    SendMessage(HostHello{state.playerName});
}

void MainWindow::pctBildMouseDown(Qt::MouseButton button, QPoint pixel)
{
    if (button != Qt::LeftButton || !state.myTurn)
        return;
    // Division rounds toward zero, so without this a pixel just left of or above the board would
    // count as column or row 0.
    if (pixel.x() < 0 || pixel.y() < 0)
        return;
    const int column = pixel.x() / TileSize;
    const int row = pixel.y() / TileSize;
    if (column >= BoardSize || row >= BoardSize)
        return;
    const auto x = std::uint8_t(column);
    const auto y = std::uint8_t(row);
    if (!IsCellEmpty(x, y))
        return;
    state.lastMove = Cell{x, y};
    state.highlightTicks = 0;
    state.lastMoveValue = OwnStone;
    // The turn ends here even when the move wins, so further clicks place nothing until the turn
    // is handed back.
    state.myTurn = false;
    SendMessage(Move{x, y});
    PlaceStone(x, y, true);
    if (FindFive(state.board, OwnStone, state.winLine, state.winValue)) {
        SetStatus(QStringLiteral("Du har vunnit!"));
        tmrBlink->start();
    } else {
        SetStatus(waitingFor(state.opponentName));
    }
}

void MainWindow::HandleMessage(const Message& message)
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

void MainWindow::handleHostHello(const HostHello& hello)
{
    // A continuation only lengthens the name: "Ann" followed by "a" becomes "Anna", and one
    // GuestHello is sent, not two.
    if (hello.rest) {
        appendToName(state.opponentName, hello.name);
        return;
    }
    tmrBlink->stop();
    state.opponentName.clear();
    appendToName(state.opponentName, hello.name);
    SendMessage(GuestHello{state.playerName});
}

void MainWindow::handleGuestHello(const GuestHello& hello)
{
    if (hello.rest) {
        appendToName(state.opponentName, hello.name);
        return;
    }
    state.opponentName.clear();
    appendToName(state.opponentName, hello.name);
    SendMessage(StartInfo{state.hostStarts});
}

void MainWindow::handleChat(const Chat& chat)
{
    AppendLog(visibleText(chat.line));
}

void MainWindow::handleStartInfo(const StartInfo& info)
{
    ClearBoard();
    state.hostStarts = info.hostStarts;
    // Seen from the guest: 0 means the guest begins, and any other value leaves the first move to
    // the host.
    if (state.hostStarts == 0) {
        state.myTurn = true;
        SetStatus(YourTurnFirst);
    } else {
        SetStatus(waitingFor(state.opponentName));
        state.myTurn = false;
    }
}

void MainWindow::handleMove(const Move& move)
{
    const auto [x, y] = move;
    // There is no referee: the partner's stone replaces whatever the cell held.
    PlaceStone(x, y, false);
    const bool lost = FindFive(state.board, OpponentStone, state.winLine, state.winValue);
    if (isMinimized())
        showNormal();
    // A loss does not set myTurn, which this player's own last move left false, so the finished
    // board takes no clicks.
    if (lost) {
        SetStatus(QStringLiteral("Du har förlorat!"));
        tmrBlink->start();
    } else {
        state.myTurn = true;
        SetStatus(QStringLiteral("Din tur att lägga"));
        state.lastMove = Cell{x, y};
        state.highlightTicks = 0;
        state.lastMoveValue = OpponentStone;
    }
}

void MainWindow::handleRestartRequest()
{
    ClearBoard();
    SendMessage(RestartReady{});
}

void MainWindow::handleRestartReady()
{
    tmrBlink->stop();
    // Flipped before the status and the hello, so that the beginner alternates and the guest's
    // reply to HostHello sends the new value on.
    state.hostStarts = state.hostStarts == 1 ? 0 : 1;
    showWhetherHostStarts();
    ClearBoard();
    SendMessage(HostHello{state.playerName});
}
