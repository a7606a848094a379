// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as start.flm: every cell of frames 0 to H comes from its place in
// the file or is 0, the frames after H are cleared, and frame 255 is not touched.
#include "effects/animation_file.h"
#include "fuzz_check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint8_t Leftover = 0xA5;
    auto frames = std::make_unique<AnimationFrames>();
    for (auto& frame : *frames)
        frame.fill(Leftover);

    const QByteArrayView file(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::uint8_t lastFrame = parseAnimation(file, *frames);

    const std::uint8_t header = size == 0 ? 0 : data[0];
    FUZZ_CHECK(lastFrame == (header == 255 ? 254 : header));
    for (std::size_t f = 0; f + 1 < AnimationFrameSlots; ++f) {
        std::array<std::uint8_t, CellCount> expected{};
        const std::size_t start = 1 + f * CellCount;
        if (f <= lastFrame && start < size)
            std::copy_n(data + start, std::min<std::size_t>(CellCount, size - start), expected.begin());
        FUZZ_CHECK((*frames)[f] == expected);
    }
    FUZZ_CHECK(std::all_of((*frames)[AnimationFrameSlots - 1].begin(), (*frames)[AnimationFrameSlots - 1].end(),
                           [](std::uint8_t cell) { return cell == Leftover; }));
    return 0;
}
