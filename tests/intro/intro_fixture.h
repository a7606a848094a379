#pragma once

// What the intro tests share: intro files written into a folder of their own,
// and a record of the frames a window shows.

#include "board/tiles.h"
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
using CellPattern = std::function<std::uint8_t(int frame, int x, int y)>;

// A different picture in every frame, not symmetric in x and y, with all three tiles.
inline std::uint8_t patternCell(int frame, int x, int y)
{
    return std::uint8_t((x + 2 * y + frame) % 3);
}

// The bytes of an intro file: the header, then `frameCount` frames column by column.
inline QByteArray introFile(std::uint8_t header, int frameCount, const CellPattern& cell = patternCell)
{
    QByteArray bytes(1, char(header));
    for (int f = 0; f < frameCount; ++f)
        for (int x = 0; x < BoardSize; ++x)
            for (int y = 0; y < BoardSize; ++y)
                bytes.append(char(cell(f, x, y)));
    return bytes;
}

// A program folder with a start.flm in it (or none, for an empty `bytes` with `write` false).
class ProgramFolder {
public:
    explicit ProgramFolder(const QByteArray& intro, bool write = true)
    {
        if (!write)
            return;
        QFile file(introPath());
        if (file.open(QIODevice::WriteOnly))
            file.write(intro);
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

// True when the 8 x 8 block of cell (x, y) in the board picture shows `value`:
// its tile, or for a value without one the picture's background.
inline bool cellShows(const PictureBox& board, int x, int y, std::uint8_t value)
{
    Tile tile;
    const bool hasTile = TileForValue(value, tile);
    const QImage tileImage = hasTile ? MakeTileImage(tile) : QImage();
    const QRgb background = board.palette().color(QPalette::Base).rgb();
    for (int row = 0; row < TileSize; ++row)
        for (int column = 0; column < TileSize; ++column) {
            const QRgb expected = hasTile ? tileImage.pixel(column, row) : background;
            if (board.backingImage().pixel(x * TileSize + column, y * TileSize + row) != expected)
                return false;
        }
    return true;
}

// True when board and picture both hold `cell(frame, x, y)` everywhere.
inline bool showsFrame(MainWindow& window, int frame, const CellPattern& cell = patternCell)
{
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y)
            if (WindowProbe(window).state().board(x, y) != cell(frame, x, y) || !cellShows(*WindowProbe(window).pctBild(), x, y, cell(frame, x, y)))
                return false;
    return true;
}

inline bool boardIsEmpty(MainWindow& window)
{
    return showsFrame(window, 0, [](int, int, int) { return std::uint8_t(0); });
}

} // namespace intro_test
