// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow's intro: tmrStartTimer, PlayAnimation, ShowFrame.

#include "effects/animation_file.h"
#include "effects/intro_place.h"
#include "settings/regular_file.h"
#include "window/main_window.h"
#include "window/nested_events.h"
#include "window/picture_box.h"

#include <QFile>
#include <QScopeGuard>
#include <QTimer>

#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto FramePeriod = std::chrono::duration<float>(0.025f);

// Waking from a sleep takes the kernel a tenth of a millisecond or so: the
// sleep ends that much before the deadline and the rest is spun out.
constexpr auto WakeUpMargin = std::chrono::microseconds(100);

void sleepUntil(SteadyClock::time_point deadline)
{
    std::this_thread::sleep_until(deadline - WakeUpMargin);
    while (SteadyClock::now() < deadline) {
    }
}

QByteArray readOrCreate(const QString& path)
{
    // Nothing past the header and frames 0 to 254 is ever used.
    if (const auto bytes = readRegularFile(path, 1 + qint64(AnimationFrameSlots - 1) * CellCount))
        return *bytes;
    createEmptyFile(path);
    return {};
}

} // namespace

void MainWindow::tmrStartTimer()
{
    tmrStart->stop();
    PlayAnimation(QStringLiteral("start.flm"));
}

void MainWindow::PlayAnimation(const QString& fileName)
{
    NestedEvents nested(*this);
    // A play started from inside this one's events reloads the same frames,
    // and this one reads them on after it: only the outermost play frees them.
    const bool outermost = viewState.frames.empty();
    if (outermost)
        viewState.frames.emplace_back();
    const auto freeFrames = qScopeGuard([&] {
        if (outermost)
            std::vector<AnimationFrames>().swap(viewState.frames);
    });
    viewState.stopAnimation = false;
    viewState.animLastFrame = parseAnimation(readOrCreate(animationFilePath(viewState.appPath, fileName)), viewState.frames.front());
    // The counter advances before each frame is drawn: frame 0 is loaded but never shown.
    viewState.animFrame = 0;
    for (;;) {
        const auto frameStart = SteadyClock::now();
        if (windowOptions.frameStarted)
            windowOptions.frameStarted(frameStart);
        processPendingEvents();
        // The counter lives in the game state, so a play started from inside
        // this one's events moves it too; it wraps from 255 to 0.
        viewState.animFrame = std::uint8_t(viewState.animFrame + 1);
        if (int(viewState.animFrame) == int(viewState.animLastFrame) + 1)
            return;
        ShowFrame(viewState.animFrame);
        if (viewState.unloading) {
            unloadWhenSafe();
            return;
        }
        if (viewState.stopAnimation) {
            ClearBoard();
            viewState.stopAnimation = false;
            return;
        }
        const auto deadline = frameStart + std::chrono::duration_cast<SteadyClock::duration>(FramePeriod);
        if (windowOptions.frameWait)
            windowOptions.frameWait(deadline);
        else
            sleepUntil(deadline);
    }
}

void MainWindow::ShowFrame(std::uint8_t frame)
{
    pctBild->clear();
    const auto& cells = viewState.frames.front()[frame];
    Board shown;
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y) {
            const CellValue value = cells[std::size_t(x * BoardSize + y)];
            shown(x, y) = value;
            DrawCell(std::uint8_t(x), std::uint8_t(y), value);
        }
    game.showFrame(shown);
    pctBild->refresh();
    if (windowOptions.frameShown)
        windowOptions.frameShown(frame);
}
