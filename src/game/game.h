// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/game_state.h"
#include "game/game_view.h"
#include "net/message_codec.h"

#include <QByteArrayView>

#include <cstdint>
#include <functional>

// One game between this side and its partner: the board, the turn, the
// names, the protocol and the host's draw of who starts. The events of the
// game come in through its functions; what is to be sent, drawn or shown
// goes out, in order, through its view.
class Game {
    friend class GameProbe;  // the tests' way to set a scene up
public:
    // random: uniform in [0, 1); empty: the system's generator.
    explicit Game(GameView& view, std::function<double()> random = {});
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    const GameState& state() const { return gameState; }

    // The connection: one accepted (this side hosts), one made out (this
    // side is the guest), one about to be made out, one ended by this side
    // (true when a game was connected), one lost.
    void connectedAsHost();
    void connectedAsGuest();
    void connecting();
    bool disconnect();
    void connectionLost();

    // What one read from the socket delivers: cut into messages and handled in order.
    void receiveBytes(QByteArrayView bytes);
    // The bytes of a message begun in an earlier read and not yet complete.
    qsizetype heldBytes() const { return receiver.heldBytes(); }
    void HandleMessage(const Message& message);
    // Sends while the view has a connection; otherwise the game is no longer connected.
    void SendMessage(const Message& message);

    // This player's own events: a click on a cell, a line typed, the timers.
    void cellClicked(std::uint8_t x, std::uint8_t y);
    void lineTyped(const QString& line);
    void RunCommand(const QString& text);
    void blinkTick();
    void highlightTick();
    // The name from the settings file, taken without a word.
    void setPlayerName(const QString& name);

    // The board.
    void ClearBoard();
    bool IsCellEmpty(std::uint8_t x, std::uint8_t y) const;
    void PlaceStone(std::uint8_t x, std::uint8_t y, bool own);
    // The intro shows its frames on the board, and the board holds them.
    void showFrame(const Board& frame);

private:
    void startGameAsHost();
    void showWhetherHostStarts();
    double drawRandom();
    void handleHostHello(const HostHello& hello);
    void handleGuestHello(const GuestHello& hello);
    void handleChat(const Chat& chat);
    void handleStartInfo(const StartInfo& info);
    void handleMove(const Move& move);
    void handleRestartRequest();
    void handleRestartReady();

    GameView& view;
    std::function<double()> random;
    GameState gameState;
    MessageReceiver receiver;
};
