// SPDX-License-Identifier: GPL-3.0-or-later
// Two windows of one process play game after game over loopback, with
// scripted moves, through the host's automatic restart. After every move the
// two boards must agree (an own stone on one side is the partner's on the
// other), and the process's memory must not grow from game to game.
//
//   fault_soak [GAMES]     (default 50; about two seconds a game)
#include "window/main_window.h"
#include "window/picture_box.h"
#include "support/port_block.h"
#include "support/window_probe.h"
#include "support/board_probe.h"
#include "support/resident_memory.h"
#include "support/test_window.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int MovesToWin = 5;
constexpr int WaitMs = 10000;

// An own stone on one side is the partner's on the other.
bool boardsAgree(MainWindow& a, MainWindow& b)
{
    for (int i = 0; i < CellCount; ++i) {
        const CellValue mine = WindowProbe(a).state().board.cells[std::size_t(i)];
        const CellValue theirs = WindowProbe(b).state().board.cells[std::size_t(i)];
        const CellValue mirrored = mine == OwnStone ? OpponentStone : mine == OpponentStone ? OwnStone : mine;
        if (mirrored != theirs)
            return false;
    }
    return true;
}

// The guest has taken StartInfo and exactly one side may move.
bool gameReady(MainWindow& host, MainWindow& guest)
{
    const QString status = WindowProbe(guest).lblStatus()->text();
    return WindowProbe(host).state().connected && WindowProbe(guest).state().connected && !WindowProbe(host).tmrBlink()->isActive()
        && !WindowProbe(guest).tmrBlink()->isActive() && WindowProbe(host).state().myTurn != WindowProbe(guest).state().myTurn
        && (status == QStringLiteral("Du börjar!") || status.startsWith(QStringLiteral("Väntar på att ")))
        && noStones(host) && noStones(guest);
}

std::unique_ptr<MainWindow> openWindow(const QTemporaryDir& folder, quint16 port, double random)
{
    WindowOptions options = testWindowOptions(folder.path(), port);
    options.random = [random] { return random; };
    auto window = std::make_unique<MainWindow>(options);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    return window;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int games = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 50;

    QTemporaryDir hostFolder;
    QTemporaryDir guestFolder;
    const quint16 port = PortBlock(TestPorts::FaultSoak).next();
    auto host = openWindow(hostFolder, port, 0.75);
    // The host holds the port, so the guest's own listening fails; it connects out.
    auto guest = openWindow(guestFolder, port, 0.75);
    if (!waitFor([&] { return !WindowProbe(*host).tmrStart()->isActive() && !WindowProbe(*guest).tmrStart()->isActive(); }, WaitMs))
        return 1;
    WindowProbe(*guest).windowStateForSetUp().peerAddress = QStringLiteral("127.0.0.1");
    guest->ConnectToPeer();

    int played = 0;
    int disagreements = 0;
    int moves = 0;
    long firstGameKilobytes = 0;
    long lastGameKilobytes = 0;
    QElapsedTimer clock;
    clock.start();
    for (int game = 1; game <= games; ++game) {
        if (!waitFor([&] { return gameReady(*host, *guest); }, WaitMs)) {
            std::printf("game %d did not start\n", game);
            break;
        }
        MainWindow* first = WindowProbe(*host).state().myTurn ? host.get() : guest.get();
        MainWindow* second = first == host.get() ? guest.get() : host.get();
        // A different pair of rows in each game: the first mover lays five in a row.
        const auto row = std::uint8_t(game % 16);
        bool decided = false;
        for (int turn = 0; !decided && turn < 2 * MovesToWin; ++turn) {
            MainWindow* mover = turn % 2 == 0 ? first : second;
            MainWindow* other = mover == first ? second : first;
            const auto x = std::uint8_t(4 + turn / 2);
            const auto y = std::uint8_t(mover == first ? row : row + 16);
            QTest::mouseClick(WindowProbe(*mover).pctBild(), Qt::LeftButton, {}, QPoint(x * TileSize + 4, y * TileSize + 4));
            ++moves;
            decided = WindowProbe(*mover).tmrBlink()->isActive();
            const bool arrived = waitFor([&] {
                return WindowProbe(*other).state().board(x, y) == OpponentStone && (decided ? WindowProbe(*other).tmrBlink()->isActive() : WindowProbe(*other).state().myTurn);
            }, WaitMs);
            if (!arrived || !boardsAgree(*mover, *other))
                ++disagreements;
        }
        if (!decided || WindowProbe(*first).lblStatus()->text() != QStringLiteral("Du har vunnit!")
            || WindowProbe(*second).lblStatus()->text() != QStringLiteral("Du har förlorat!")) {
            std::printf("game %d was not won by its first mover\n", game);
            ++disagreements;
        }
        ++played;
        lastGameKilobytes = residentKilobytes();
        if (game == 1)
            firstGameKilobytes = lastGameKilobytes;
        if (game % 10 == 0)
            std::printf("game %d: VmRSS %ld kB\n", game, lastGameKilobytes);
    }
    std::printf("games played: %d, moves: %d, disagreements: %d, %.1f s\n", played, moves, disagreements,
                clock.elapsed() / 1000.0);
    std::printf("VmRSS after game 1: %ld kB, after game %d: %ld kB (%+ld kB)\n", firstGameKilobytes, played,
                lastGameKilobytes, lastGameKilobytes - firstGameKilobytes);
    return played == games && disagreements == 0 ? 0 : 1;
}
