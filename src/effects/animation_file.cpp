// SPDX-License-Identifier: GPL-3.0-or-later
#include "effects/animation_file.h"

// Splits an intro file into its first byte, the last frame's index, and the cells after it, copied
// frame by frame into the caller's array.
std::uint8_t parseAnimation(QByteArrayView file, AnimationFrames& frames)
{
    for (int f = 0; f < AnimationFrameSlots - 1; ++f)
        frames[std::size_t(f)].fill(0);
    // Frame 255 is never loaded, so a header of 255 means 254.
    std::uint8_t lastFrame = file.isEmpty() ? 0 : static_cast<std::uint8_t>(file[0]);
    if (lastFrame == 255)
        lastFrame = 254;
    // An empty file has no header to skip, and slicing past its end is not allowed.
    const QByteArrayView cells = file.sliced(file.isEmpty() ? 0 : 1);
    for (int f = 0; f <= lastFrame; ++f) {
        const qsizetype start = qsizetype(f) * CellCount;
        if (start >= cells.size())
            break;
        const qsizetype count = std::min<qsizetype>(CellCount, cells.size() - start);
        std::copy_n(reinterpret_cast<const std::uint8_t*>(cells.data() + start), count,
                    frames[std::size_t(f)].begin());
    }
    // Header 3 with cells for one frame still returns 3; frames 1 to 3 stay blank.
    return lastFrame;
}
