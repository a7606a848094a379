// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "effects/animation_file.h"

#include <QString>

#include <cstdint>
#include <vector>

// What one game window knows beside its game: its folder, the address it
// connects to, the intro playing and the window closing. Each window has its own.
struct WindowState {
    QString appPath;                 // the program's folder, ending in "/"
    QString peerAddress;
    // Held only while an intro plays: one set of frames then, none otherwise.
    std::vector<AnimationFrames> frames;
    std::uint8_t animFrame = 0;
    std::uint8_t animLastFrame = 0;
    bool stopAnimation = false;
    bool unloading = false;
};
