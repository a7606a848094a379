// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <variant>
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

// A text message has no end on the wire, so a read can stop inside one. What
// the next read brings of it comes as a message of the same type with `rest`
// set: the receiver's side appends it to what it had.
struct HostHello {
    QString name;
    bool rest = false;
    bool operator==(const HostHello&) const = default;
};
struct GuestHello {
    QString name;
    bool rest = false;
    bool operator==(const GuestHello&) const = default;
};
struct Chat {
    QString line;
    bool rest = false;
    bool operator==(const Chat&) const = default;
};
struct StartInfo {
    std::uint8_t hostStarts = 0;
    bool operator==(const StartInfo&) const = default;
};
struct Move {
    std::uint8_t x = 0;  // both 0 to 31
    std::uint8_t y = 0;
    bool operator==(const Move&) const = default;
};
struct RestartRequest {
    bool operator==(const RestartRequest&) const = default;
};
struct RestartReady {
    bool operator==(const RestartReady&) const = default;
};

using Message = std::variant<HostHello, GuestHello, Chat, StartInfo, Move, RestartRequest, RestartReady>;

// One function per message type, for std::visit.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

constexpr std::uint8_t MaxCoordinate = 31;

// The bytes that one send of the message writes. Characters that
// Windows-1252 cannot hold go as "?".
QByteArray EncodeMessage(const Message& message);

// Whether a text message that has run this many bytes (type digit included)
// ends where the network cuts a stream into segments: the sender's write then
// most likely goes on in the next read.
bool endsAtSegmentSize(qsizetype textBytes);

// Whether a read could be nothing but whole messages from an honest partner
// (the last of them perhaps a move still on its way).
bool isWholeMessages(QByteArrayView read);

// TCP does not keep the partner's writes apart, so the bytes received are cut
// into messages here. A move's length is certain (its coordinates are the only
// bytes from 0 to 31), and so are "6" and "7"; the text messages have no end
// and take everything received with them. Bytes that start no message are
// dropped along with the rest of what is held.
//
// A read that follows a name or chat line which ran to the end of the last
// read may be the rest of that text. It is taken as such when it starts with
// no type digit, when it cannot be whole messages, when the text so far ends
// at a segment size, and, for a hello, when no hello can come yet. At most
// the start of a move is held back between reads.
class MessageReceiver {
public:
    static constexpr qsizetype MaxHeldBytes = 2;

    // The signs, besides a first byte that is no type digit, by which a read
    // continues the text before it. The program uses them all; the split-line
    // benchmark weighs them one by one.
    enum Sign : unsigned {
        NotWholeMessages = 1,
        SegmentSize = 2,
        HelloNotDue = 4,
        AllSigns = NotWholeMessages | SegmentSize | HelloNotDue,
    };
    explicit MessageReceiver(unsigned signs = AllSigns)
        : signs(signs)
    {
    }

    std::vector<Message> feed(QByteArrayView bytes);
    void clear();
    qsizetype heldBytes() const { return held.size(); }

private:
    bool continuesText(QByteArrayView read) const;
    void cutMessages(QByteArrayView read, std::vector<Message>& messages);
    void noteHandled(const Message& message);

    unsigned signs;
    QByteArray held;
    std::optional<MessageType> openText;  // the text message that ran to the end of the last read
    qsizetype openTextBytes = 0;
    bool helloDue = true;  // a hello may come: at the start, and after a restart message
};
