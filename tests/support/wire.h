// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Bytes as the partner puts them on the wire.

#include <QByteArray>

#include <cstdint>

inline QByteArray moveBytes(std::uint8_t x, std::uint8_t y)
{
    return QByteArray("5") + char(x) + char(y);
}
