// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Intro files (start.flm) for tests: their bytes, and a writer.

#include "board/cell.h"
#include "support/file_bytes.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>

using CellPattern = std::function<std::uint8_t(int frame, int x, int y)>;

// A different picture in every frame, not symmetric in x and y, with all three tiles.
inline std::uint8_t patternCell(int frame, int x, int y)
{
    return std::uint8_t((x + 2 * y + frame) % 3);
}

inline std::uint8_t emptyCell(int, int, int)
{
    return 0;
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

// An intro that shows frames 1 to `lastFrame` (frame 0 is loaded but never shown).
inline QByteArray introOfFrames(int lastFrame, const CellPattern& cell = emptyCell)
{
    return introFile(std::uint8_t(lastFrame), lastFrame + 1, cell);
}

// Writes start.flm into `folder`; false when it cannot.
inline bool writeIntroFile(const QString& folder, const QByteArray& bytes)
{
    return writeFileBytes(folder + QStringLiteral("/start.flm"), bytes);
}
