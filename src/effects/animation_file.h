// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/cell.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <cstdint>

constexpr int AnimationFrameSlots = 256;

// frames[f][32 * x + y] is cell (x, y) of frame f: the file's own column-by-column order.
using AnimationFrames = std::array<std::array<std::uint8_t, CellCount>, AnimationFrameSlots>;

// Fills frames 0 to H from the bytes of an intro file and returns H, the index
// of the last frame (0 to 254). Frames 0 to 254 are cleared first; cells the
// file holds no byte for stay 0, and bytes after frame H are ignored.
std::uint8_t parseAnimation(QByteArrayView file, AnimationFrames& frames);
