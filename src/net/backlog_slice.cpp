// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/backlog_slice.h"

#include "net/message_codec.h"

namespace {

constexpr qsizetype MoveBytes = 3;

bool isCoordinate(char byte)
{
    return static_cast<unsigned char>(byte) <= 31;
}

// Where the move whose bytes after the "5" begin at `at` ends, the way the
// receiver cuts it: a byte that is no coordinate ends a broken move and
// starts what follows. Nothing when the move is not all there yet.
std::optional<qsizetype> moveEnd(QByteArrayView bytes, qsizetype at, qsizetype coordinatesNeeded)
{
    for (qsizetype i = 0; i < coordinatesNeeded; ++i) {
        if (at + i >= bytes.size())
            return std::nullopt;
        if (!isCoordinate(bytes[at + i]))
            return at + i;
    }
    return at + coordinatesNeeded;
}

} // namespace

std::optional<qsizetype> backlogSliceLength(QByteArrayView waiting, qsizetype heldMoveBytes, qsizetype sliceBytes)
{
    const qsizetype limit = std::min(waiting.size(), sliceBytes);
    qsizetype cut = 0;
    if (heldMoveBytes >= MoveBytes)
        return std::nullopt;  // whatever it is, it is not the start of a move
    if (heldMoveBytes > 0) {
        const std::optional<qsizetype> end = moveEnd(waiting, 0, MoveBytes - heldMoveBytes);
        if (!end || *end > limit)
            return std::nullopt;
        cut = *end;
    }
    for (qsizetype at = cut; at < limit;) {
        const char type = waiting[at];
        if (type == char(MessageType::RestartRequest) || type == char(MessageType::RestartReady)) {
            at += 1;
        } else if (type == char(MessageType::Move)) {
            const std::optional<qsizetype> end = moveEnd(waiting, at + 1, MoveBytes - 1);
            if (!end)
                break;
            at = *end;
        } else {
            break;
        }
        if (at <= limit)
            cut = at;
    }
    if (cut == 0)
        return std::nullopt;
    return cut;
}
