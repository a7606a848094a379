// SPDX-License-Identifier: GPL-3.0-or-later
// The receiver alone, on a stream of whole messages as an honest partner
// writes them: cut into reads anywhere but right before a digit, it gives the
// same messages as in one read, each rest of a text appended to its text.
//
// The input: the low three bits of the first byte give n, the next 2n + 2
// bytes n + 1 cut positions (16 bits each, little end first, taken modulo the
// stream's length); the rest makes the stream (see honestStream).
#include "fuzz_check.h"
#include "message_checks.h"
#include "net/message_codec.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Typed text: any character from the blank up.
void appendHonestText(QByteArray& stream, const std::uint8_t*& at, const std::uint8_t* end)
{
    const std::size_t length = at < end ? *at++ % 40u : 0u;
    for (std::size_t i = 0; i < length && at < end; ++i, ++at)
        stream.append(char(*at < 0x20 ? *at + 0x20 : *at));
}

// Whole messages, one after another. A StartInfo comes last only: followed by
// anything it is no StartInfo even in one read.
QByteArray honestStream(const std::uint8_t* at, const std::uint8_t* end)
{
    QByteArray stream;
    stream.reserve(4 * (end - at));
    while (at < end) {
        const std::uint8_t kind = *at++;
        switch (kind % 7) {
        case 0:
            stream.append('5').append(char(at < end ? *at % 32 : 0)).append(char(at + 1 < end ? at[1] % 32 : 0));
            at += std::min<std::ptrdiff_t>(2, end - at);
            break;
        case 1: stream.append('6'); break;
        case 2: stream.append('7'); break;
        case 3:
            stream.append('3');
            appendHonestText(stream, at, end);
            stream.append("> ");
            appendHonestText(stream, at, end);
            break;
        case 4:
        case 5:
            stream.append(kind % 7 == 4 ? '1' : '2');
            appendHonestText(stream, at, end);
            break;
        case 6: return stream.append(kind & 8 ? "41" : "40");
        }
    }
    return stream;
}

// The cuts, in order, each moved on past digits.
std::vector<qsizetype> cutsIn(const QByteArray& stream, const std::uint8_t* positions, std::size_t count)
{
    std::vector<qsizetype> cuts;
    cuts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        qsizetype cut = (positions[2 * i] | positions[2 * i + 1] << 8) % stream.size();
        while (cut < stream.size() && std::isdigit(static_cast<unsigned char>(stream[cut])))
            ++cut;
        if (cut > 0 && cut < stream.size())
            cuts.push_back(cut);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

void feedInto(std::vector<Message>& messages, MessageReceiver& receiver, QByteArrayView read)
{
    for (Message& message : receiver.feed(read))
        messages.push_back(std::move(message));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t cutCount = (data[0] & 7u) + 1;
    if (size < 1 + 2 * cutCount)
        return 0;
    const QByteArray stream = honestStream(data + 1 + 2 * cutCount, data + size);
    if (stream.isEmpty())
        return 0;
    MessageReceiver whole;
    const std::vector<Message> uncut = whole.feed(stream);

    std::vector<Message> messages;
    messages.reserve(uncut.size() + cutCount + 1);
    MessageReceiver receiver;
    qsizetype at = 0;
    for (const qsizetype cut : cutsIn(stream, data + 1, cutCount)) {
        feedInto(messages, receiver, QByteArrayView(stream).sliced(at, cut - at));
        at = cut;
    }
    feedInto(messages, receiver, QByteArrayView(stream).sliced(at));
    FUZZ_CHECK(joined(messages) == uncut);
    FUZZ_CHECK(receiver.heldBytes() == whole.heldBytes());
    return 0;
}
