// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The port the program listens on and connects to.
constexpr quint16 GamePort = 15233;

// What the connect box offers before the player has entered any address.
constexpr const char* DefaultPeerHost = "localhost";
