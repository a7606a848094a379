// SPDX-License-Identifier: GPL-3.0-or-later
// The codec alone: the messages that any read gives, encoded again and sent
// in one read to a new receiver, give them back, each encoded message
// starting with its own type digit.
//
// One read is enough: what the rest of a text brings decodes as the same
// bytes would after the text's type digit, so every message that a stream cut
// into reads can give, one read can give too.
#include "fuzz_check.h"
#include "message_checks.h"
#include "net/message_codec.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MessageReceiver receiver;
    const std::vector<Message> messages = receiver.feed(QByteArrayView(data, qsizetype(size)));
    if (messages.empty())
        return 0;
    QByteArray bytes;
    bytes.reserve(qsizetype(size) + 3);
    for (const Message& message : messages) {
        const QByteArray encoded = EncodeMessage(message);
        FUZZ_CHECK(encoded.size() >= 1 && encoded[0] == char('1' + message.index()));
        bytes += encoded;
    }
    MessageReceiver fresh;
    FUZZ_CHECK(fresh.feed(bytes) == messages);
    FUZZ_CHECK(fresh.heldBytes() == 0);
    return 0;
}
