// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the intro tests share: intro files written into a folder of their own,
// and a record of the frames a window shows.

#include "board/tiles.h"
#include "support/board_probe.h"
#include "support/intro_file.h"
#include "window/main_window.h"
#include "window/picture_box.h"
#include "support/window_probe.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace intro_test {

using SteadyClock = std::chrono::steady_clock;

// A program folder with a start.flm in it (or none, for an empty `bytes` with `write` false).
class ProgramFolder {
public:
    explicit ProgramFolder(const QByteArray& intro, bool write = true)
    {
        if (!write)
            return;
        writeIntroFile(path(), intro);
    }
    QString path() const { return dir.path(); }
    QString introPath() const { return dir.filePath(QStringLiteral("start.flm")); }

private:
    QTemporaryDir dir;
};

// The frames a window showed, in order, and the clock readings at which its
// frames began (one more than shown: the last pass ends the play).
struct FrameLog {
    std::vector<int> frames;
    std::vector<SteadyClock::time_point> startedAt;
    std::function<void(int frame, int count)> onFrame;   // called after each frame is recorded

    std::function<void(std::uint8_t)> shownHook()
    {
        return [this](std::uint8_t frame) {
            frames.push_back(frame);
            if (onFrame)
                onFrame(frame, int(frames.size()));
        };
    }
    std::function<void(SteadyClock::time_point)> startedHook()
    {
        return [this](SteadyClock::time_point start) { startedAt.push_back(start); };
    }
    void hookInto(WindowOptions& options)
    {
        options.frameShown = shownHook();
        options.frameStarted = startedHook();
    }
};

// True when board and picture both hold `cell(frame, x, y)` everywhere.
inline bool showsFrame(MainWindow& window, int frame, const CellPattern& cell = patternCell)
{
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y)
            if (WindowProbe(window).state().board(x, y) != cell(frame, x, y) || !cellShows(*WindowProbe(window).pctBild(), x, y, cell(frame, x, y)))
                return false;
    return true;
}

} // namespace intro_test
