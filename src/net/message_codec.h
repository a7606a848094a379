#pragma once

// The game's messages: a type digit followed by its payload, one byte per
// character in Windows-1252, with no length and no terminator.
//
//   "1" name    HostHello       the host, after accepting and after RestartReady
//   "2" name    GuestHello      the guest, in reply to HostHello
//   "3" text    Chat            "<name>> <line>", as the sender logs it
//   "4" digits  StartInfo       the host's hostStarts: "0" or "1"
//   "5" x y     Move            two bytes, column and row, 0 to 31
//   "6"         RestartRequest  the host, every ninth blink tick after a game
//   "7"         RestartReady    the guest, in reply to RestartRequest

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

enum class MessageType : char {
    HostHello = '1',
    GuestHello = '2',
    Chat = '3',
    StartInfo = '4',
    Move = '5',
    RestartRequest = '6',
    RestartReady = '7',
};

// The type of a message's first character, if it is a type digit.
std::optional<MessageType> messageTypeOf(QStringView text);

QString makeMessage(MessageType type, const QString& payload = {});
QString makeMoveMessage(std::uint8_t x, std::uint8_t y);

// "0" to "255" in plain decimal digits, as StartInfo carries it.
std::optional<std::uint8_t> parseStartInfo(QStringView payload);

// TCP does not keep the partner's writes apart, so the bytes received are cut
// into messages here. A move's length is certain (its coordinates are the only
// bytes from 0 to 31), and so are "6" and "7"; the text messages have no end
// and take everything received with them. Bytes that start no message are
// dropped along with the rest of what is held, except right after a chat
// line: a read can end inside one, and what follows is the rest of its text.
class MessageReceiver {
public:
    std::vector<QByteArray> Feed(QByteArrayView bytes);
    void clear()
    {
        held.clear();
        chatOpen = false;
    }
    qsizetype heldBytes() const { return held.size(); }

private:
    QByteArray held;
    bool chatOpen = false;  // the last message was a chat line that ran to the end of a read
};
