#include "net/message_codec.h"

namespace {

constexpr char MaxCoordinate = 31;

bool isCoordinate(char byte)
{
    return static_cast<unsigned char>(byte) <= static_cast<unsigned char>(MaxCoordinate);
}

bool startsTextMessage(char byte)
{
    return byte >= '1' && byte <= '4';
}

} // namespace

std::optional<MessageType> messageTypeOf(QStringView text)
{
    if (text.isEmpty() || text[0] < u'1' || text[0] > u'7')
        return std::nullopt;
    return static_cast<MessageType>(text[0].toLatin1());
}

QString makeMessage(MessageType type, const QString& payload)
{
    return QChar(char16_t(type)) + payload;
}

QString makeMoveMessage(std::uint8_t x, std::uint8_t y)
{
    QString text(3, Qt::Uninitialized);
    text[0] = QChar(char16_t(MessageType::Move));
    text[1] = QChar(char16_t(x));
    text[2] = QChar(char16_t(y));
    return text;
}

std::optional<std::uint8_t> parseStartInfo(QStringView payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : payload) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > 255)
            return std::nullopt;
    }
    return std::uint8_t(value);
}

std::vector<QByteArray> MessageReceiver::Feed(QByteArrayView bytes)
{
    held.append(bytes);
    std::vector<QByteArray> messages;
    qsizetype at = 0;
    while (at < held.size()) {
        const char type = held[at];
        const bool continuesChat = chatOpen && at == 0;
        chatOpen = false;
        if (startsTextMessage(type)) {
            messages.push_back(held.sliced(at));
            chatOpen = type == char(MessageType::Chat);
            at = held.size();
        } else if (type == char(MessageType::RestartRequest) || type == char(MessageType::RestartReady)) {
            messages.push_back(held.sliced(at, 1));
            ++at;
        } else if (type == char(MessageType::Move)) {
            const qsizetype available = held.size() - at - 1;
            if (available >= 1 && !isCoordinate(held[at + 1])) {
                at += 1;  // a broken move: cutting goes on at the byte after "5"
            } else if (available >= 2 && !isCoordinate(held[at + 2])) {
                at += 2;
            } else if (available >= 2) {
                messages.push_back(held.sliced(at, 3));
                at += 3;
            } else {
                break;  // the rest of the move is still on its way
            }
        } else if (continuesChat) {
            // The rest of a chat line that the last read ended inside.
            messages.push_back(char(MessageType::Chat) + held);
            chatOpen = true;
            at = held.size();
        } else {
            at = held.size();
        }
    }
    held.remove(0, at);
    return messages;
}
