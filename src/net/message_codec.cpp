// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/message_codec.h"

#include "text/windows1252.h"

#include <array>
#include <utility>

namespace {

bool isCoordinate(char byte)
{
    return static_cast<unsigned char>(byte) <= MaxCoordinate;
}

bool isTypeDigit(char byte)
{
    return byte >= '1' && byte <= '7';
}

bool isHello(char byte)
{
    return byte == char(MessageType::HostHello) || byte == char(MessageType::GuestHello);
}

// Payload bytes per TCP segment: Ethernet (MTU 1500) and the IPv6 minimum
// (MTU 1280), each over IPv4 and IPv6, with and without timestamps; and the
// loopback interface (MTU 65536, where IPv4 caps a packet at 65535 bytes).
constexpr std::array<qsizetype, 12> SegmentSizes{
    1448, 1460, 1428, 1440,
    1228, 1240, 1208, 1220,
    65483, 65495, 65464, 65476,
};

std::optional<std::uint8_t> parseStartInfo(QByteArrayView payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const char c : payload) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 255)
            return std::nullopt;
    }
    return std::uint8_t(value);
}

// The text message that a type digit starts, with the payload that follows it.
Message textMessage(char type, QByteArrayView payload, bool rest)
{
    const QString text = fromWindows1252(payload);
    switch (MessageType(type)) {
    case MessageType::HostHello: return HostHello{text, rest};
    case MessageType::GuestHello: return GuestHello{text, rest};
    default: return Chat{text, rest};
    }
}

// The messages that are their type digit alone are the same bytes every time, shared.
template <MessageType type>
QByteArray typeAlone()
{
    static const QByteArray bytes(1, char(type));
    return bytes;
}

QByteArray withType(MessageType type, QByteArrayView payload)
{
    QByteArray bytes;
    bytes.reserve(1 + payload.size());
    return bytes.append(char(type)).append(payload);
}

QByteArray textWithType(MessageType type, QStringView text)
{
    QByteArray bytes;
    bytes.reserve(1 + text.size());
    bytes.append(char(type));
    appendWindows1252(bytes, text);
    return bytes;
}

} // namespace

QByteArray EncodeMessage(const Message& message)
{
    return std::visit(Overloaded{
        [](const HostHello& m) { return textWithType(MessageType::HostHello, m.name); },
        [](const GuestHello& m) { return textWithType(MessageType::GuestHello, m.name); },
        [](const Chat& m) { return textWithType(MessageType::Chat, m.line); },
        [](const StartInfo& m) { return withType(MessageType::StartInfo, QByteArray::number(m.hostStarts)); },
        [](const Move& m) {
            const char coordinates[] = {char(m.x), char(m.y)};
            return withType(MessageType::Move, QByteArrayView(coordinates, 2));
        },
        [](const RestartRequest&) { return typeAlone<MessageType::RestartRequest>(); },
        [](const RestartReady&) { return typeAlone<MessageType::RestartReady>(); },
    }, message);
}

bool endsAtSegmentSize(qsizetype textBytes)
{
    for (const qsizetype size : SegmentSizes)
        if (textBytes > 0 && textBytes % size == 0)
            return true;
    return false;
}

bool isWholeMessages(QByteArrayView read)
{
    qsizetype at = 0;
    while (at < read.size()) {
        const QByteArrayView after = read.sliced(at + 1);
        switch (read[at]) {
        case char(MessageType::HostHello):
        case char(MessageType::GuestHello):
            return true;  // a name can be any text
        case char(MessageType::Chat):
            return after.contains("> ");  // the sender's name, then "> "
        case char(MessageType::StartInfo):
            return parseStartInfo(after).has_value();
        case char(MessageType::Move):
            if ((after.size() >= 1 && !isCoordinate(after[0])) || (after.size() >= 2 && !isCoordinate(after[1])))
                return false;
            at += 3;
            break;
        case char(MessageType::RestartRequest):
        case char(MessageType::RestartReady):
            ++at;
            break;
        default:
            return false;
        }
    }
    return true;
}

void MessageReceiver::clear()
{
    held.clear();
    openText.reset();
    openTextBytes = 0;
    helloDue = true;
}

std::vector<Message> MessageReceiver::feed(QByteArrayView bytes)
{
    std::vector<Message> messages;
    QByteArray withHeld;
    QByteArrayView read = bytes;
    if (!held.isEmpty()) {
        withHeld = std::exchange(held, {});
        withHeld.append(bytes);
        read = withHeld;
    }
    if (read.isEmpty())
        return messages;
    if (openText) {
        // "5" and perhaps a coordinate: a move or the text's rest, as the next read shows.
        const bool moveOnItsWay = (signs & NotWholeMessages) && read[0] == char(MessageType::Move)
            && read.size() <= MaxHeldBytes && isWholeMessages(read);
        if (moveOnItsWay) {
            held = read.toByteArray();
            return messages;
        }
        if (continuesText(read)) {
            messages.push_back(textMessage(char(*openText), read, true));
            openTextBytes += read.size();
            return messages;
        }
        openText.reset();
    }
    cutMessages(read, messages);
    return messages;
}

bool MessageReceiver::continuesText(QByteArrayView read) const
{
    if (!isTypeDigit(read[0]))
        return true;
    if ((signs & NotWholeMessages) && !isWholeMessages(read))
        return true;
    // Typed text holds no bytes from 0 to 31, so a whole move is a move.
    if (read[0] == char(MessageType::Move))
        return false;
    if ((signs & SegmentSize) && endsAtSegmentSize(openTextBytes))
        return true;
    return (signs & HelloNotDue) && !helloDue && isHello(read[0]);
}

void MessageReceiver::cutMessages(QByteArrayView read, std::vector<Message>& messages)
{
    qsizetype at = 0;
    const auto add = [&](Message message) {
        noteHandled(message);
        messages.push_back(std::move(message));
    };
    while (at < read.size()) {
        const char type = read[at];
        const qsizetype available = read.size() - at - 1;
        switch (type) {
        case char(MessageType::HostHello):
        case char(MessageType::GuestHello):
        case char(MessageType::Chat):
            add(textMessage(type, read.sliced(at + 1), false));
            openText = MessageType(type);
            openTextBytes = read.size() - at;
            at = read.size();
            break;
        case char(MessageType::StartInfo):
            // A StartInfo that holds no number from 0 to 255 is not applied.
            if (const std::optional<std::uint8_t> hostStarts = parseStartInfo(read.sliced(at + 1)))
                add(StartInfo{*hostStarts});
            at = read.size();
            break;
        case char(MessageType::RestartRequest):
            add(RestartRequest{});
            ++at;
            break;
        case char(MessageType::RestartReady):
            add(RestartReady{});
            ++at;
            break;
        case char(MessageType::Move):
            if (available >= 1 && !isCoordinate(read[at + 1])) {
                at += 1;  // a broken move: cutting goes on at the byte after "5"
            } else if (available >= 2 && !isCoordinate(read[at + 2])) {
                at += 2;
            } else if (available >= 2) {
                add(Move{std::uint8_t(read[at + 1]), std::uint8_t(read[at + 2])});
                at += 3;
            } else {
                held = read.sliced(at).toByteArray();  // the rest of the move is still on its way
                return;
            }
            break;
        default:
            at = read.size();  // bytes that start no message, and all after them
            break;
        }
    }
}

void MessageReceiver::noteHandled(const Message& message)
{
    if (std::holds_alternative<RestartRequest>(message) || std::holds_alternative<RestartReady>(message))
        helloDue = true;
    else if (!std::holds_alternative<Chat>(message))
        helloDue = false;
}
