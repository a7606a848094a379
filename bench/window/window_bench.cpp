// SPDX-License-Identifier: GPL-3.0-or-later
// What the board, five in a row and the log cost, each next to the plain work
// underneath it measured in the same run, so that the ratios hold on any machine.
//
//   build/bench/window_bench      (offscreen unless QT_QPA_PLATFORM says otherwise)
//
// Under Xvfb, the board's drawing is timed until the X server has it:
//   xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb build/bench/window_bench

#include "board/tiles.h"
#include "rules/five_in_row.h"
#include "window/log_view.h"
#include "window/main_window.h"
#include "window/picture_box.h"
#include "support/port_block.h"
#include "support/window_probe.h"
#include "support/test_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QtGui/qguiapplication_platform.h>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#ifdef WINDOW_BENCH_XCB
#include <xcb/xcb.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

volatile int sink = 0;

// The fastest of several rounds, in nanoseconds per call.
double nanosecondsPerCall(const std::function<void()>& call, int callsPerRound, int rounds = 15)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < callsPerRound; ++i)
            call();
        const std::chrono::duration<double, std::nano> spent = Clock::now() - start;
        best = std::min(best, spent.count() / callsPerRound);
    }
    return best;
}

// The floor under FindFive: one look at every cell.
__attribute__((noinline)) int countCells(const Board& board, CellValue value)
{
    int count = 0;
    for (const CellValue cell : board.cells)
        count += cell == value;
    return count;
}

// The floor under ClearBoard: 1,024 tiles copied row by row into a plain image.
__attribute__((noinline)) void copyTiles(QImage& image, const QImage& tile)
{
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = 0; y < BoardSize; ++y)
        for (int x = 0; x < BoardSize; ++x)
            for (int row = 0; row < TileSize; ++row)
                std::memcpy(bits + (y * TileSize + row) * stride + x * TileSize * 4, tile.constScanLine(row),
                            TileSize * 4);
}

// Own stones everywhere but on one cell of every five in each direction:
// (x + 2y) mod 5 = 0 holds the partner's stone, so no five of value 1 exist.
Board patternBoard(int rows)
{
    Board board;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < BoardSize; ++x)
            board(x, y) = (x + 2 * y) % 5 == 0 ? OpponentStone : OwnStone;
    return board;
}

void benchFindFive()
{
    std::printf("FindFive(1), ns per call, against a scan of the 1,024 cells:\n");
    const struct {
        const char* name;
        Board board;
    } boards[] = {
        {"empty board", Board{}},
        {"half full, no five", patternBoard(BoardSize / 2)},
        {"full, no five of 1", patternBoard(BoardSize)},
    };
    for (const auto& [name, board] : boards) {
        WinLine line{};
        CellValue value = 0;
        if (FindFive(board, OwnStone, line, value)) {
            std::printf("  %s holds a five: the pattern is wrong\n", name);
            continue;
        }
        const double findFive = nanosecondsPerCall([&] { sink = sink + FindFive(board, OwnStone, line, value); }, 2000);
        const double floor = nanosecondsPerCall([&] { sink = sink + countCells(board, OwnStone); }, 2000);
        std::printf("  %-20s FindFive %9.0f   scan %7.0f   ratio %6.1f\n", name, findFive, floor, findFive / floor);
    }
}

// The floor under ClearBoard as drawing goes: one QPainter drawing 1,024 tiles.
__attribute__((noinline)) void paintTiles(QImage& image, const QImage& tile)
{
    QPainter painter(&image);
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y)
            painter.drawImage(x * TileSize, y * TileSize, tile);
}

// Paints what the board asked for and, on an X server, waits until the server has it.
void onScreen()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
#ifdef WINDOW_BENCH_XCB
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->connection())
        std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
#endif
}

// The median time of `call` in nanoseconds, with `setUp` run untimed before each call.
double medianNanoseconds(const std::function<void()>& setUp, const std::function<void()>& call, int calls = 400)
{
    std::vector<double> times;
    for (int i = 0; i < calls; ++i) {
        setUp();
        const auto start = Clock::now();
        call();
        times.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void benchClearBoard(MainWindow& window)
{
    std::printf("ClearBoard, ns per call, against 1,024 tile copies into a plain image:\n");
    QImage plain(BoardPixels, BoardPixels, QImage::Format_RGB32);
    const QImage tile = makeTileImage(Tile::Empty);
    const double clear = nanosecondsPerCall([&] { window.ClearBoard(); }, 200);
    const double refresh = nanosecondsPerCall([&] { WindowProbe(window).pctBild()->refresh(); }, 200);
    const double floor = nanosecondsPerCall([&] { copyTiles(plain, tile); sink = sink + plain.constBits()[7]; }, 200);
    std::printf("  ClearBoard %9.0f   tile copies %7.0f   ratio %6.1f   (of it one refresh of the board: %.0f)\n",
                clear, floor, clear / floor, refresh);

    // After a game: a board with stones on it, cleared and put on the screen.
    const auto game = [&] {
        for (int i = 0; i < 40; ++i)
            window.PlaceStone(std::uint8_t(i % 32), std::uint8_t(i / 32 * 3 + 5), i % 2 == 0);
        onScreen();
    };
    const double painter = medianNanoseconds([] {}, [&] { paintTiles(plain, tile); sink = sink + plain.constBits()[7]; });
    const double cleared = medianNanoseconds(game, [&] { window.ClearBoard(); });
    const double shown = medianNanoseconds(game, [&] { window.ClearBoard(); onScreen(); });
    std::printf("ClearBoard after 40 stones, ns (median), against one QPainter drawing 1,024 tiles:\n"
                "  ClearBoard %9.0f   with its paint %9.0f   QPainter %7.0f   ratios %5.2f %5.2f\n",
                cleared, shown, painter, cleared / painter, shown / painter);
}

void benchDrawCell(MainWindow& window)
{
    std::printf("DrawCell and a refresh until painted%s, ns (median), against one refresh of the whole board:\n",
                QGuiApplication::platformName() == QLatin1String("xcb") ? " and on the X server" : "");
    window.ClearBoard();
    onScreen();
    int next = 0;
    const double cell = medianNanoseconds([] {}, [&] {
        ++next;
        window.DrawCell(std::uint8_t(next % 32), std::uint8_t(next / 32 % 32), CellValue(next % 3));
        WindowProbe(window).pctBild()->refresh();
        onScreen();
    });
    const double board = medianNanoseconds([] {}, [&] { WindowProbe(window).pctBild()->repaint(); onScreen(); });
    const double nothing = medianNanoseconds([] {}, [] { onScreen(); });
    std::printf("  DrawCell + refresh %9.0f   whole board %9.0f   ratio %5.2f   (of both, the wait for the X server: %.0f)\n",
                cell, board, cell / board, nothing);
    // The wait is one round trip to the X server, the same for any picture.
    std::printf("  without the wait   %9.0f               %9.0f   ratio %5.2f\n", cell - nothing, board - nothing,
                (cell - nothing) / (board - nothing));
}

// Appends the lines from `first` to `last` and gives the time per line in
// microseconds; with `pump`, the events (painting above all) run after each
// line, as they do when lines arrive one event at a time. The lines between
// the two measured stretches go in without events, to save time.
double appendLines(MainWindow& window, int first, int last, bool pump)
{
    const auto start = Clock::now();
    for (int line = first; line <= last; ++line) {
        window.AppendLog(QStringLiteral("Kalle> rad %1 av loggen").arg(line));
        if (pump)
            QCoreApplication::processEvents();
    }
    const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
    return spent.count() / (last - first + 1);
}

std::unique_ptr<MainWindow> openWindow(const QString& folder, quint16 port)
{
    WindowOptions options = testWindowOptions(folder, port);
    auto window = std::make_unique<MainWindow>(options);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    WindowProbe(*window).tmrStart()->stop();
    window->show();
    QCoreApplication::processEvents();
    return window;
}

void benchAppendLog(const QString& folder, quint16 port, bool pump)
{
    const auto window = openWindow(folder, port);
    const double early = appendLines(*window, 1, 10'000, pump);
    appendLines(*window, 10'001, 90'000, false);
    const double late = appendLines(*window, 90'001, 100'000, pump);
    std::printf("  %-28s lines 1-10,000 %7.2f   lines 90,001-100,000 %7.2f   ratio %5.2f\n",
                pump ? "with events after each line" : "back to back", early, late, late / early);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;

    benchFindFive();
    PortBlock ports{TestPorts::WindowBench};
    {
        const auto window = openWindow(folder.path(), ports.next());
        benchClearBoard(*window);
        benchDrawCell(*window);
    }
    std::printf("AppendLog on a log that is never shortened, microseconds per line:\n");
    benchAppendLog(folder.path(), ports.next(), false);
    benchAppendLog(folder.path(), ports.next(), true);
    return 0;
}
