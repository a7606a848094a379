// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a fuzz input becomes a stream from the partner and the reads that it
// arrives in: the low three bits of the first byte give n, the next n bytes
// the lengths of the reads (each plus one, used in turn); the rest is the
// stream. After `maxReads - 1` reads the last read takes all that is left.
#include <QByteArrayView>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<QByteArrayView> cutIntoReads(const std::uint8_t* data, std::size_t size,
                                                std::size_t maxReads = SIZE_MAX)
{
    std::vector<QByteArrayView> reads;
    reads.reserve(8);
    if (size == 0)
        return reads;
    const std::size_t lengthCount = data[0] & 7u;
    if (size < 1 + lengthCount) {
        reads.emplace_back(reinterpret_cast<const char*>(data), qsizetype(size));
        return reads;
    }
    const std::uint8_t* lengths = data + 1;
    const std::uint8_t* stream = data + 1 + lengthCount;
    std::size_t left = size - 1 - lengthCount;
    for (std::size_t i = 0; left > 0; ++i) {
        const bool last = lengthCount == 0 || i + 1 >= maxReads;
        const std::size_t length = last ? left : std::min<std::size_t>(left, lengths[i % lengthCount] + 1u);
        reads.emplace_back(reinterpret_cast<const char*>(stream), qsizetype(length));
        stream += length;
        left -= length;
    }
    return reads;
}
