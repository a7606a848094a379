// SPDX-License-Identifier: GPL-3.0-or-later
// The game alone, without a window: any stream from the partner, cut into
// reads and mixed with honest messages, with this player's clicks, typed
// lines, the flashing timers' ticks and the connection's events in any order.
// After every event the game's state must hold together, and what its view
// was asked must make sense:
//   - every cell is empty, this side's stone or the partner's;
//   - the picture is the board, except where a flash is showing;
//   - nothing is drawn off the board, nor any other value;
//   - every send is one whole message that the codec reads back as sent;
//   - a side that has just moved waits for its partner;
//   - the tick counts and the partner's name stay within their bounds.
//
// The input: a first byte (bit 0: this side hosts, bit 1: the host's draw
// gives it the first move, bit 2: the connection takes sends), then events,
// each a byte whose top three bits say which and whose low five bits, with
// the bytes after it, say how (see nextEvent).
#include "fuzz_check.h"
#include "game/game.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint8_t RestartAfterTicks = 9;
constexpr std::uint8_t HighlightLastTick = 10;
constexpr qsizetype LongestOpponentName = 4096;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : data(data)
        , size(size)
    {
    }
    bool done() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    QByteArrayView bytes(std::size_t count)
    {
        const std::size_t taken = std::min(count, size - std::min(at, size));
        const QByteArrayView view(reinterpret_cast<const char*>(data + at), qsizetype(taken));
        at += taken;
        return view;
    }
    QString text()
    {
        return QString::fromLatin1(bytes(byte() & 63u));
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// A view that keeps the picture its game draws and checks each call.
class CheckingView : public GameView {
public:
    Board picture{};
    // The cells whose picture a flash may have changed, each once.
    std::bitset<CellCount> flashed;
    std::vector<std::uint16_t> flashedCells;
    bool inFlash = false;
    bool linked = true;
    bool blinking = false;
    bool highlighting = false;
    int sends = 0;
    std::array<QByteArray, 4> passedSends;
    std::size_t nextPassed = 0;

    bool send(const QByteArray& bytes) override
    {
        // What the check finds depends on the bytes alone, and a game sends
        // the same few messages over and over: one it has passed needs no second look.
        if (std::find(passedSends.begin(), passedSends.end(), bytes) == passedSends.end()) {
            MessageReceiver reader;
            const std::vector<Message> messages = reader.feed(bytes);
            FUZZ_CHECK(messages.size() == 1);
            FUZZ_CHECK(reader.heldBytes() == 0);
            FUZZ_CHECK(EncodeMessage(messages.front()) == bytes);
            passedSends[nextPassed] = bytes;
            nextPassed = (nextPassed + 1) % passedSends.size();
        }
        ++sends;
        return linked;
    }
    void statusChanged(const QString&) override {}
    void logLine(const QString&) override {}
    void boardCleared() override
    {
        picture = Board{};
        flashed.reset();
        flashedCells.clear();
    }
    void cellDrawn(Cell cell, CellValue value) override
    {
        FUZZ_CHECK(cell.x < BoardSize && cell.y < BoardSize);
        FUZZ_CHECK(value == EmptyCell || value == OwnStone || value == OpponentStone);
        picture(cell.x, cell.y) = value;
        const auto index = std::uint16_t(cell.y * BoardSize + cell.x);
        if (inFlash && !flashed[index]) {
            flashed[index] = true;
            flashedCells.push_back(index);
        }
    }
    void boardRefreshed() override {}
    void partnerMoved(Cell cell) override { FUZZ_CHECK(cell.x < BoardSize && cell.y < BoardSize); }
    void blinkStarted() override { blinking = true; }
    void blinkStopped() override { blinking = false; }
    void highlightStarted() override { highlighting = true; }
    void highlightStopped() override { highlighting = false; }
    void introStopped() override {}
    void nameChanged(const QString&) override {}
    void settingsChanged() override {}
    void processPendingEvents() override {}
};

void checkState(const Game& game, const CheckingView& view)
{
    const GameState& state = game.state();
    // The picture holds only the values a draw may draw: where it equals the
    // board, the board holds them too. Where a flash has been, the board is
    // checked on its own.
    if (view.flashedCells.empty()) {
        FUZZ_CHECK(view.picture.cells == state.board.cells);
    } else {
        Board unflashed = view.picture;
        for (const std::uint16_t index : view.flashedCells) {
            const CellValue cell = state.board.cells[index];
            FUZZ_CHECK(cell == EmptyCell || cell == OwnStone || cell == OpponentStone);
            unflashed.cells[index] = cell;
        }
        FUZZ_CHECK(unflashed.cells == state.board.cells);
    }
    FUZZ_CHECK(state.lastMove.x < BoardSize && state.lastMove.y < BoardSize);
    for (const Cell& cell : state.winLine)
        FUZZ_CHECK(cell.x < BoardSize && cell.y < BoardSize);
    FUZZ_CHECK(state.restartTicks < RestartAfterTicks);
    FUZZ_CHECK(state.highlightTicks <= HighlightLastTick);
    FUZZ_CHECK(state.opponentName.size() <= LongestOpponentName);
}

Message honestMessage(std::uint8_t which, Input& input)
{
    switch (which % 7) {
    case 0: return HostHello{input.text()};
    case 1: return GuestHello{input.text()};
    case 2: return Chat{input.text()};
    case 3: return StartInfo{std::uint8_t(input.byte() & 1u)};
    case 4: {
        const std::uint8_t x = input.byte() & 31u;
        return Move{x, std::uint8_t(input.byte() & 31u)};
    }
    case 5: return RestartRequest{};
    default: return RestartReady{};
    }
}

QString typedLine(std::uint8_t which, Input& input)
{
    switch (which % 8) {
    case 0: return QStringLiteral("/namn");
    case 1: return QStringLiteral("/namn ") + input.text();
    case 2: return QStringLiteral("/blink");
    case 3: return QStringLiteral("/sista");
    case 4: return QStringLiteral("/SENAST");
    case 5: return QStringLiteral("/") + input.text();
    default: return input.text();
    }
}

void nextEvent(Game& game, CheckingView& view, Input& input)
{
    const std::uint8_t op = input.byte();
    const std::uint8_t arg = op & 31u;
    switch (op >> 5) {
    case 0:  // a read of whatever the partner sends: 1 to 24 bytes, or one byte 256 to 2,048 times
        if (arg < 24) {
            game.receiveBytes(input.bytes(arg + 1u));
        } else {
            std::array<char, 2048> flood;
            const auto count = std::size_t(arg - 23u) * 256;
            std::memset(flood.data(), input.byte(), count);
            game.receiveBytes(QByteArrayView(flood.data(), qsizetype(count)));
        }
        break;
    case 1:  // a message as an honest partner sends it
        game.receiveBytes(EncodeMessage(honestMessage(arg, input)));
        break;
    case 2: {  // a click on a cell, on the board or past it
        const std::uint8_t x = input.byte() & 63u;
        const std::uint8_t y = input.byte() & 63u;
        const bool myTurnBefore = game.state().myTurn;
        const Board boardBefore = game.state().board;
        const int sendsBefore = view.sends;
        game.cellClicked(x, y);
        if (view.sends > sendsBefore) {
            FUZZ_CHECK(myTurnBefore && boardBefore(x, y) == EmptyCell);
            FUZZ_CHECK(!game.state().myTurn);
            FUZZ_CHECK(game.state().board(x, y) == OwnStone);
        } else {
            FUZZ_CHECK(game.state().board.cells == boardBefore.cells);
        }
        break;
    }
    case 3:  // the winning line's timer ticks, while it runs
        for (int i = 0; i <= arg % 10 && view.blinking; ++i) {
            view.inFlash = true;
            game.blinkTick();
            view.inFlash = false;
        }
        break;
    case 4:  // the last stone's timer ticks, while it runs
        for (int i = 0; i <= arg % 12 && view.highlighting; ++i) {
            view.inFlash = true;
            game.highlightTick();
            view.inFlash = false;
        }
        break;
    case 5:
        game.lineTyped(typedLine(arg, input));
        break;
    case 6:
        switch (arg % 6) {
        case 0: game.connectedAsHost(); break;
        case 1: game.connectedAsGuest(); break;
        case 2: game.connecting(); break;
        case 3: game.disconnect(); break;
        case 4:
            game.connectionLost();
            FUZZ_CHECK(!game.state().connected && !game.state().isHost && !view.blinking);
            break;
        default: view.linked = !view.linked; break;
        }
        break;
    default: {
        const std::uint8_t x = input.byte() & 31u;
        const std::uint8_t y = input.byte() & 31u;
        if (arg % 2 == 0)
            game.ClearBoard();
        else
            game.PlaceStone(x, y, arg % 4 == 1);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    const std::uint8_t setUp = input.byte();
    CheckingView view;
    view.linked = (setUp & 4u) == 0;
    Game game(view, [setUp] { return (setUp & 2u) != 0 ? 0.75 : 0.25; });
    game.ClearBoard();
    if ((setUp & 1u) != 0)
        game.connectedAsHost();
    else
        game.connectedAsGuest();
    checkState(game, view);
    while (!input.done()) {
        nextEvent(game, view, input);
        checkState(game, view);
    }
    return 0;
}
