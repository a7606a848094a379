// MainWindow's winning-line blink: tmrBlinkTimer, tmrBsenastTimer.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/main_window.h"
#include "window/picture_box.h"

#include <QTimer>

namespace {

constexpr std::uint8_t RestartAfterTicks = 9;
constexpr std::uint8_t HighlightLastTick = 10;

} // namespace

void MainWindow::tmrBlinkTimer()
{
    const CellValue shown = state.winLineHidden ? state.winValue : EmptyCell;
    for (const Cell& cell : state.winLine)
        DrawCell(cell.x, cell.y, shown);
    pctBild->refresh();
    state.winLineHidden = !state.winLineHidden;

    if (state.isHost) {
        ++state.restartTicks;
        if (state.restartTicks == RestartAfterTicks) {
            state.restartTicks = 0;
            SendMessage(RestartRequest{});
        }
    }
}

void MainWindow::tmrBsenastTimer()
{
    const Cell cell = state.lastMove;
    if (state.highlightTicks >= HighlightLastTick) {
        DrawCell(cell.x, cell.y, state.lastMoveValue);
        pctBild->refresh();
        state.highlightTicks = 0;
        tmrBsenast->stop();
        return;
    }
    DrawCell(cell.x, cell.y, state.highlightTicks % 2 == 1 ? EmptyCell : state.lastMoveValue);
    pctBild->refresh();
    // The stone goes back into the backing image only: the screen keeps the
    // blank cell until the next refresh or repaint, which is the flash.
    DrawCell(cell.x, cell.y, state.lastMoveValue);
    ++state.highlightTicks;
}
