#include "net/message_codec.h"
#include "text/visible_cut.h"
#include "window/main_window.h"
#include "window/nested_events.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <random>

namespace {

// A name from the partner is shown in the status line; no real one comes
// near this, and a longer one is cut.
constexpr qsizetype LongestOpponentName = 4096;

const QString YourTurnFirst = QStringLiteral("Du börjar!");
const QString WaitForFirstTurn = QStringLiteral("Spelet har börjat - väntar på att det ska bli din tur");

} // namespace

double MainWindow::drawRandom()
{
    if (windowOptions.random)
        return windowOptions.random();
    std::mt19937 generator(std::uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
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

void MainWindow::StartGameAsHost()
{
    NestedEvents nested(*this);
    state.hostStarts = std::uint8_t(drawRandom() * 2);
    showWhetherHostStarts();
    ClearBoard();
    ProcessPendingEvents();
    SendMessage(MakeMessage(MessageType::HostHello, state.playerName));
}

void MainWindow::pctBildMouseDown(Qt::MouseButton button, QPoint pixel)
{
    if (button != Qt::LeftButton || !state.myTurn)
        return;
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
    state.myTurn = false;
    SendMessage(MakeMoveMessage(x, y));
    PlaceStone(x, y, true);
    if (FindFive(state.board, OwnStone, state.winLine, state.winValue)) {
        SetStatus(QStringLiteral("Du har vunnit!"));
        tmrBlink->start();
    } else {
        SetStatus(QStringLiteral("Väntar på att ") + state.opponentName + QStringLiteral(" ska lägga"));
    }
}

void MainWindow::HandleMessage(const QString& text)
{
    const std::optional<MessageType> type = MessageTypeOf(text);
    if (!type)
        return;
    const QString payload = text.mid(1);
    switch (*type) {
    case MessageType::HostHello: handleHostHello(payload); break;
    case MessageType::GuestHello: handleGuestHello(payload); break;
    case MessageType::Chat: handleChat(payload); break;
    case MessageType::StartInfo: handleStartInfo(payload); break;
    case MessageType::Move: handleMove(payload); break;
    case MessageType::RestartRequest: handleRestartRequest(); break;
    case MessageType::RestartReady: handleRestartReady(); break;
    }
}

void MainWindow::handleHostHello(const QString& payload)
{
    tmrBlink->stop();
    state.opponentName = CutVisibly(payload, LongestOpponentName);
    SendMessage(MakeMessage(MessageType::GuestHello, state.playerName));
}

void MainWindow::handleGuestHello(const QString& payload)
{
    state.opponentName = CutVisibly(payload, LongestOpponentName);
    SendMessage(MakeMessage(MessageType::StartInfo, QString::number(state.hostStarts)));
}

void MainWindow::handleChat(const QString& payload)
{
    AppendLog(payload);
}

void MainWindow::handleStartInfo(const QString& payload)
{
    const std::optional<std::uint8_t> hostStarts = ParseStartInfo(payload);
    if (!hostStarts)
        return;
    ClearBoard();
    state.hostStarts = *hostStarts;
    if (state.hostStarts == 0) {
        state.myTurn = true;
        SetStatus(YourTurnFirst);
    } else {
        SetStatus(QStringLiteral("Väntar på att ") + state.opponentName + QStringLiteral(" ska lägga"));
        state.myTurn = false;
    }
}

void MainWindow::handleMove(const QString& payload)
{
    if (payload.size() < 2 || payload.front().unicode() > 31 || payload.back().unicode() > 31)
        return;
    const auto x = std::uint8_t(payload.front().unicode());
    const auto y = std::uint8_t(payload.back().unicode());
    // There is no referee: the partner's stone replaces whatever the cell held.
    PlaceStone(x, y, false);
    const bool lost = FindFive(state.board, OpponentStone, state.winLine, state.winValue);
    if (isMinimized())
        showNormal();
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
    SendMessage(MakeMessage(MessageType::RestartReady));
}

void MainWindow::handleRestartReady()
{
    tmrBlink->stop();
    state.hostStarts = state.hostStarts == 1 ? 0 : 1;
    showWhetherHostStarts();
    ClearBoard();
    SendMessage(MakeMessage(MessageType::HostHello, state.playerName));
}
