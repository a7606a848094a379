// The receiver and the codec alone, on any byte stream cut into reads where
// the input says (see fuzz_reads.h):
// - every message is well formed: the bytes of what a read gave, decoded
//   again, give it back; the rest of a text follows a text of its type;
// - the receiver holds back no more than the start of one move;
// - the same input, read as honest messages and cut anywhere but right before
//   a digit, gives the same messages as in one read.
#include "fuzz_check.h"
#include "fuzz_reads.h"
#include "net/message_codec.h"

#include <QByteArray>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

bool isRest(const Message& message)
{
    return std::visit(Overloaded{
        [](const HostHello& m) { return m.rest; },
        [](const GuestHello& m) { return m.rest; },
        [](const Chat& m) { return m.rest; },
        [](const auto&) { return false; },
    }, message);
}

Message withoutRest(Message message)
{
    std::visit(Overloaded{
        [](HostHello& m) { m.rest = false; },
        [](GuestHello& m) { m.rest = false; },
        [](Chat& m) { m.rest = false; },
        [](auto&) {},
    }, message);
    return message;
}

void checkMessage(const Message& message, const Message* before)
{
    if (isRest(message))
        FUZZ_CHECK(before && before->index() == message.index());
    if (const Move* move = std::get_if<Move>(&message))
        FUZZ_CHECK(move->x <= MaxCoordinate && move->y <= MaxCoordinate);
}

// What one read gave is some 6, 7 and moves, perhaps ending with one text or
// StartInfo, or the rest of a text alone. Their bytes, sent again in one read
// to a new receiver, give them back.
void checkReencoding(const std::vector<Message>& messages, MessageReceiver& fresh, QByteArray& bytes)
{
    if (messages.empty())
        return;
    bytes.resize(0);
    for (const Message& message : messages) {
        const QByteArray encoded = EncodeMessage(message);
        FUZZ_CHECK(encoded.size() >= 1 && encoded[0] == char('1' + message.index()));
        bytes += encoded;
    }
    fresh.clear();
    const std::vector<Message> again = fresh.Feed(bytes);
    FUZZ_CHECK(again.size() == messages.size());
    for (std::size_t i = 0; i < again.size(); ++i)
        FUZZ_CHECK(again[i] == withoutRest(messages[i]));
    FUZZ_CHECK(fresh.heldBytes() == 0);
}

void checkAnyStream(const std::vector<QByteArrayView>& reads)
{
    MessageReceiver receiver;
    MessageReceiver fresh;
    QByteArray bytes;
    bytes.reserve(256);
    std::optional<Message> last;
    for (const QByteArrayView read : reads) {
        const std::vector<Message> messages = receiver.Feed(read);
        for (const Message& message : messages) {
            checkMessage(message, last ? &*last : nullptr);
            last = message;
        }
        checkReencoding(messages, fresh, bytes);
        FUZZ_CHECK(receiver.heldBytes() <= MessageReceiver::MaxHeldBytes);
    }
}

// Typed text: any character from the blank up.
void appendHonestText(QByteArray& stream, const std::uint8_t*& at, const std::uint8_t* end)
{
    const std::size_t length = at < end ? *at++ % 40u : 0u;
    for (std::size_t i = 0; i < length && at < end; ++i, ++at)
        stream.append(char(*at < 0x20 ? *at + 0x20 : *at));
}

// Whole messages as an honest partner writes them, one after another. A
// StartInfo comes last only: followed by anything it is no StartInfo even in
// one read.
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

std::vector<Message> joined(const std::vector<Message>& messages)
{
    std::vector<Message> out;
    for (const Message& message : messages) {
        if (!isRest(message) || out.empty()) {
            out.push_back(message);
            continue;
        }
        std::visit(Overloaded{
            [&](const HostHello& m) { std::get<HostHello>(out.back()).name += m.name; },
            [&](const GuestHello& m) { std::get<GuestHello>(out.back()).name += m.name; },
            [&](const Chat& m) { std::get<Chat>(out.back()).line += m.line; },
            [](const auto&) {},
        }, message);
    }
    return out;
}

std::vector<Message> feedAll(MessageReceiver& receiver, const std::vector<QByteArrayView>& reads)
{
    std::vector<Message> messages;
    for (const QByteArrayView read : reads)
        for (Message& message : receiver.Feed(read))
            messages.push_back(std::move(message));
    return messages;
}

void checkHonestStream(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return;
    const std::size_t half = size / 2;
    const QByteArray stream = honestStream(data, data + half);
    MessageReceiver whole;
    const std::vector<Message> uncut = feedAll(whole, {QByteArrayView(stream)});

    // The second half of the input gives the cuts, each moved on past digits.
    std::vector<QByteArrayView> reads;
    reads.reserve(size - half + 1);
    qsizetype at = 0;
    for (std::size_t i = half; at < stream.size(); ++i) {
        qsizetype cut = i < size ? at + 1 + data[i] : stream.size();
        while (cut < stream.size() && std::isdigit(static_cast<unsigned char>(stream[cut])))
            ++cut;
        cut = std::min(cut, stream.size());
        reads.push_back(QByteArrayView(stream).sliced(at, cut - at));
        at = cut;
    }
    MessageReceiver receiver;
    FUZZ_CHECK(joined(feedAll(receiver, reads)) == uncut);
    FUZZ_CHECK(receiver.heldBytes() == whole.heldBytes());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkAnyStream(cutIntoReads(data, size));
    checkHonestStream(data, size);
    return 0;
}
