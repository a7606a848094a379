// SPDX-License-Identifier: GPL-3.0-or-later
// The receiver and the codec alone, on any byte stream cut into reads where
// the input says (see fuzz_reads.h):
// - every move is on the board, and the rest of a text follows a text of its
//   type;
// - the receiver holds back no more than the start of one move.
// The messages' bytes (receiver_codec) and honest streams cut into reads
// (receiver_cuts) have targets of their own.
#include "fuzz_check.h"
#include "fuzz_reads.h"
#include "message_checks.h"
#include "net/message_codec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Enough reads for every turn between them that the receiver knows (a text
// run to its end, then its rest, a move held back, a rest after that...),
// few enough that a run costs little.
constexpr std::size_t MaxReads = 8;

// `before`: the type of the message before, if any.
void checkMessage(const Message& message, std::optional<std::size_t> before)
{
    if (isRest(message))
        FUZZ_CHECK(before == message.index());
    if (const Move* move = std::get_if<Move>(&message))
        FUZZ_CHECK(move->x <= MaxCoordinate && move->y <= MaxCoordinate);
}

void checkAnyStream(const std::vector<QByteArrayView>& reads)
{
    MessageReceiver receiver;
    std::optional<std::size_t> last;
    for (const QByteArrayView read : reads) {
        for (const Message& message : receiver.feed(read)) {
            checkMessage(message, last);
            last = message.index();
        }
        FUZZ_CHECK(receiver.heldBytes() <= MessageReceiver::MaxHeldBytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkAnyStream(cutIntoReads(data, size, MaxReads));
    return 0;
}
