// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The longest name a player goes by, in characters: a longer name from the
// partner is cut to it, and so is one read from the settings file, so that a
// hello stays far below what a connection lets wait unsent. No real name
// comes near it.
constexpr qsizetype LongestPlayerName = 4096;
