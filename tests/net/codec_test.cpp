// SPDX-License-Identifier: GPL-3.0-or-later
// The wire codec without any socket: the bytes of each message both ways, the
// StartInfo number, the cutting of a byte stream into messages, the rest of a
// text that a read ended inside, and the single-byte text that names and chat
// lines travel in.

#include "net/message_codec.h"
#include "text/windows1252.h"

#include <QTest>

#include <optional>

using ByteList = QList<QByteArray>;
// Lets a Message, which is a variant, be used as a column type in the test tables.
Q_DECLARE_METATYPE(Message)

namespace {

// Builds wire bytes from numbers. A string literal would not do for a move such as 5, 0, 0, since
// QByteArray stops reading a literal at its first zero byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int value : values)
        out.append(char(value));
    return out;
}

// A message as the rows write it: its bytes, marked when it is the rest of a text.
QByteArray written(const Message& message)
{
    // Only the three text messages carry a `rest` mark. The generic lambda takes the other types;
    // for the three named ones the exact overload wins.
    const bool rest = std::visit(Overloaded{
        [](const HostHello& m) { return m.rest; },
        [](const GuestHello& m) { return m.rest; },
        [](const Chat& m) { return m.rest; },
        [](const auto&) { return false; },
    }, message);
    // A rest is encoded with the type digit of the text it continues, though that digit was not in
    // the read. The "j" that completes a chat line is therefore written "rest:3j".
    return (rest ? QByteArray("rest:") : QByteArray()) + EncodeMessage(message);
}

// Writes an expected rest in the same form as written(). The caller includes the type digit, as in
// rest("3j").
QByteArray rest(const QByteArray& wire)
{
    return "rest:" + wire;
}

// Everything the reads give, in the rows' form.
ByteList feed(MessageReceiver& receiver, const ByteList& reads)
{
    // The results of the reads run together in one list, so the rows check the order and content
    // of messages but not which read gave them.
    ByteList out;
    for (const QByteArray& read : reads)
        for (const Message& message : receiver.feed(read))
            out.append(written(message));
    return out;
}

// Text rests joined to the message they continue, as one long read would give them.
ByteList joined(const ByteList& messages)
{
    ByteList out;
    for (const QByteArray& message : messages) {
        // Six bytes are cut off: the five of "rest:" and the type digit. "3Kalle> he" followed by
        // "rest:3j" becomes "3Kalle> hej". A rest with nothing before it is kept as it is, so it
        // shows up as a difference.
        if (message.startsWith("rest:") && !out.isEmpty())
            out.last() += message.sliced(6);
        else
            out.append(message);
    }
    return out;
}

} // namespace

// Most tests here are tables: Qt Test calls the function ending in _data first and then runs the
// test of the same name once per row. The stream tests push reads through a MessageReceiver and
// compare what it cuts out, written back as bytes by the helpers above, so a row can be read as
// plain wire text. The receiver keeps state between reads, namely a started move and whether a
// text may go on, so each row begins with a new one.
class CodecTest : public QObject {
    Q_OBJECT
private slots:
    void messageBytes_data();
    void messageBytes();
    void startInfo_data();
    void startInfo();
    void firstByte_data();
    void firstByte();
    void receiverCutsStream_data();
    void receiverCutsStream();
    void restOfText_data();
    void restOfText();
    void honestStreamCutAnywhere_data();
    void honestStreamCutAnywhere();
    void heldBytesStayBounded();
    void encodeWindows1252_data();
    void encodeWindows1252();
    void decodeWindows1252_data();
    void decodeWindows1252();
    void everyByteSurvivesDecodeAndEncode();
};

void CodecTest::messageBytes_data()
{
    QTest::addColumn<Message>("message");
    QTest::addColumn<QByteArray>("wire");
    // Such a text goes out with "?" in place of the character, so the decoded message differs from
    // the one sent although its bytes are the same.
    QTest::addColumn<bool>("decodesBack");  // false where the text held a character Windows-1252 lacks

    QTest::newRow("host hello") << Message(HostHello{"Kalle"}) << QByteArray("1Kalle") << true;
    QTest::newRow("host hello, no name") << Message(HostHello{}) << QByteArray("1") << true;
    QTest::newRow("guest hello with ö") << Message(GuestHello{"Örjan"}) << QByteArray("2\xd6rjan") << true;
    QTest::newRow("chat with å ä ö")
        << Message(Chat{"Åsa> hej på dig, älskade ö"}) << QByteArray("3\xc5sa> hej p\xe5 dig, \xe4lskade \xf6") << true;
    QTest::newRow("chat, empty name") << Message(Chat{"> hej"}) << QByteArray("3> hej") << true;
    QTest::newRow("start info 0") << Message(StartInfo{0}) << QByteArray("40") << true;
    QTest::newRow("start info 1") << Message(StartInfo{1}) << QByteArray("41") << true;
    QTest::newRow("start info 255") << Message(StartInfo{255}) << QByteArray("4255") << true;
    // A move is the digit '5' (0x35) followed by the column and the row as raw bytes, not as
    // digits: 3 and 17 become 0x03 and 0x11.
    QTest::newRow("move 3, 17") << Message(Move{3, 17}) << bytes({0x35, 0x03, 0x11}) << true;
    QTest::newRow("move top left, two zero bytes") << Message(Move{0, 0}) << bytes({0x35, 0x00, 0x00}) << true;
    QTest::newRow("move bottom right") << Message(Move{31, 31}) << bytes({0x35, 0x1f, 0x1f}) << true;
    // Different values in the two coordinates would reveal a swap, which the rows with equal
    // coordinates cannot.
    QTest::newRow("move, column and row apart") << Message(Move{31, 0}) << bytes({0x35, 0x1f, 0x00}) << true;
    QTest::newRow("restart request") << Message(RestartRequest{}) << QByteArray("6") << true;
    QTest::newRow("restart ready") << Message(RestartReady{}) << QByteArray("7") << true;
    QTest::newRow("name Windows-1252 cannot hold") << Message(HostHello{"Łukasz"}) << QByteArray("1?ukasz") << false;
    // The emoji is two UTF-16 units but gives a single "?".
    QTest::newRow("emoji in a chat line")
        << Message(Chat{QString::fromUtf16(u"> hej \U0001F600")}) << QByteArray("3> hej ?") << false;
}

void CodecTest::messageBytes()
{
    QFETCH(Message, message);
    QFETCH(QByteArray, wire);
    QFETCH(bool, decodesBack);
    // Compared as hex so that a failure prints zero and high bytes legibly.
    QCOMPARE(EncodeMessage(message).toHex(' '), wire.toHex(' '));
    MessageReceiver receiver;
    const std::vector<Message> decoded = receiver.feed(wire);
    QCOMPARE(decoded.size(), std::size_t(1));
    // Encoding the decoded message again must give the same bytes, also in the rows where the text
    // lost a character and the messages themselves cannot be equal.
    QCOMPARE(EncodeMessage(decoded.front()).toHex(' '), wire.toHex(' '));
    if (decodesBack)
        QVERIFY(decoded.front() == message);
}

void CodecTest::startInfo_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("value");  // -1: not a StartInfo, dropped

    QTest::newRow("0") << QByteArray("0") << 0;
    QTest::newRow("1") << QByteArray("1") << 1;
    QTest::newRow("255, the largest") << QByteArray("255") << 255;
    QTest::newRow("leading zeros") << QByteArray("007") << 7;

    QTest::newRow("256, one too many") << QByteArray("256") << -1;
    // More digits than common integer types can hold; the value must be refused and not wrap round
    // into the valid range.
    QTest::newRow("far too many digits") << QByteArray("99999999999999999999") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("minus") << QByteArray("-1") << -1;
    QTest::newRow("plus") << QByteArray("+1") << -1;
    QTest::newRow("leading blank") << QByteArray(" 1") << -1;
    QTest::newRow("trailing blank") << QByteArray("1 ") << -1;
    QTest::newRow("letters") << QByteArray("abc") << -1;
    QTest::newRow("digit then letter") << QByteArray("1a") << -1;
    QTest::newRow("fraction") << QByteArray("1.0") << -1;
    // Windows-1252 has no byte for this character, so what arrives after the 4 is a "?".
    QTest::newRow("a digit of another script") << toWindows1252(QString(QChar(0x0661))) << -1;
    // In Latin-1 this byte is a character with a digit value, so a test for digits that is wider
    // than '0' to '9' would let it through.
    QTest::newRow("superscript one, a Latin-1 byte") << QByteArray("\xb9") << -1;
}

// The payload is sent behind its type digit in one read. What is not a number from 0 to 255 gives
// no message at all.
void CodecTest::startInfo()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, value);
    MessageReceiver receiver;
    const std::vector<Message> messages = receiver.feed("4" + payload);
    if (value < 0) {
        QVERIFY(messages.empty());
    } else {
        QCOMPARE(messages.size(), std::size_t(1));
        QVERIFY(messages.front() == Message(StartInfo{std::uint8_t(value)}));
    }
    // A StartInfo is not waited for: a lone "4", as in the empty row, is dropped at once, whereas
    // a lone "5" is held.
    QCOMPARE(int(receiver.heldBytes()), 0);
}

void CodecTest::firstByte_data()
{
    QTest::addColumn<QByteArray>("read");
    // For these types the index is the digit less one, so the rows depend on the order of the
    // alternatives in Message. Reordering them means changing this column.
    QTest::addColumn<int>("index");  // the message's index in Message, -1: none

    QTest::newRow("1 alone") << QByteArray("1") << 0;
    QTest::newRow("2 alone") << QByteArray("2") << 1;
    QTest::newRow("3 alone") << QByteArray("3") << 2;
    QTest::newRow("6 alone") << QByteArray("6") << 5;
    QTest::newRow("7 alone") << QByteArray("7") << 6;
    QTest::newRow("0") << QByteArray("0") << -1;
    QTest::newRow("8") << QByteArray("8") << -1;
    QTest::newRow("9") << QByteArray("9") << -1;
    // The letter costs the whole read: the 5 behind it is neither cut out nor left waiting, as a 5
    // at the start of a read would be.
    QTest::newRow("letter") << QByteArray("a5") << -1;
    QTest::newRow("blank first") << QByteArray(" 1") << -1;
    QTest::newRow("digit of another script") << toWindows1252(QString(QChar(0x0661))) << -1;
}

void CodecTest::firstByte()
{
    QFETCH(QByteArray, read);
    QFETCH(int, index);
    MessageReceiver receiver;
    const std::vector<Message> messages = receiver.feed(read);
    if (index < 0) {
        QVERIFY(messages.empty());
    } else {
        QCOMPARE(messages.size(), std::size_t(1));
        QCOMPARE(int(messages.front().index()), index);
    }
}

void CodecTest::receiverCutsStream_data()
{
    QTest::addColumn<ByteList>("reads");     // what each receive event delivers
    QTest::addColumn<ByteList>("messages");  // everything cut out, in order
    QTest::addColumn<int>("held");           // bytes still waiting at the end

    const QByteArray move = bytes({'5', 3, 17});
    const QByteArray otherMove = bytes({'5', 0, 31});

    // Whole messages.
    QTest::newRow("one move") << ByteList{move} << ByteList{move} << 0;
    QTest::newRow("one chat line") << ByteList{"3Kalle> hej"} << ByteList{"3Kalle> hej"} << 0;
    QTest::newRow("empty read") << ByteList{""} << ByteList{} << 0;

    // Several messages in one read.
    QTest::newRow("move and chat line in one read")
        << ByteList{move + "3Kalle> hej"} << ByteList{move, "3Kalle> hej"} << 0;
    QTest::newRow("two moves in one read") << ByteList{move + otherMove} << ByteList{move, otherMove} << 0;
    // A text has no length and no end mark, so it runs to the end of the read. The move and the 6
    // behind "hej" become part of the line.
    QTest::newRow("a text message takes everything after it")
        << ByteList{"3hej" + move + "6"} << ByteList{"3hej" + move + "6"} << 0;
    QTest::newRow("host hello and start info merged") << ByteList{"1Kalle41"} << ByteList{"1Kalle41"} << 0;
    QTest::newRow("run of 6 and 7") << ByteList{"6767"} << ByteList{"6", "7", "6", "7"} << 0;
    QTest::newRow("6 then a move then 7")
        << ByteList{"6" + move + "7"} << ByteList{"6", move, "7"} << 0;
    QTest::newRow("7 then host hello") << ByteList{"71Kalle"} << ByteList{"7", "1Kalle"} << 0;

    // A move split over reads waits for the rest.
    QTest::newRow("move split after its type") << ByteList{"5", bytes({3, 17})} << ByteList{move} << 0;
    QTest::newRow("move split after x") << ByteList{bytes({'5', 3}), bytes({17})} << ByteList{move} << 0;
    QTest::newRow("move in three reads") << ByteList{"5", bytes({3}), bytes({17})} << ByteList{move} << 0;
    QTest::newRow("move split, then a chat line behind it")
        << ByteList{bytes({'5', 3}), bytes({17}) + "3hej"} << ByteList{move, "3hej"} << 0;
    // The first move is delivered straight away; the '5' and the 0 of the second are the two bytes
    // held.
    QTest::newRow("half a move still on its way") << ByteList{move + bytes({'5', 0})} << ByteList{move} << 2;
    QTest::newRow("lone 5 still on its way") << ByteList{"5"} << ByteList{} << 1;

    // A broken move is dropped and cutting goes on at the byte that broke it.
    QTest::newRow("5 with one coordinate, then a chat line")
        << ByteList{bytes({'5', 3}) + "3Kalle> hej"} << ByteList{"3Kalle> hej"} << 0;
    QTest::newRow("5 with one coordinate, chat line in the next read")
        << ByteList{bytes({'5', 3}), "3Kalle> hej"} << ByteList{"3Kalle> hej"} << 0;
    QTest::newRow("5 directly followed by a chat line") << ByteList{"53Kalle> hej"} << ByteList{"3Kalle> hej"} << 0;
    // This works because the type digits are bytes 49 to 55, well above the largest coordinate,
    // 31. A 6 inside a move can therefore only be the start of something new.
    QTest::newRow("5 followed by 6") << ByteList{"56"} << ByteList{"6"} << 0;
    QTest::newRow("5, a coordinate, then 7") << ByteList{bytes({'5', 1}) + "7"} << ByteList{"7"} << 0;
    // The x breaks the move and cutting resumes there, but x starts no message, so the rest of the
    // read goes with it, the chat line included.
    QTest::newRow("5x and a chat line: x starts nothing") << ByteList{"5x3hej"} << ByteList{} << 0;
    // The coordinates run from 0 to 31, so 32 is the first value too large. It breaks the move
    // and, being no type digit, ends the read as garbage.
    QTest::newRow("x coordinate 32") << ByteList{bytes({'5', 32, 1})} << ByteList{} << 0;
    QTest::newRow("y coordinate 32") << ByteList{bytes({'5', 1, 32})} << ByteList{} << 0;
    QTest::newRow("high byte after 5") << ByteList{bytes({'5', 0xe5, 1})} << ByteList{} << 0;

    // A read can end inside a chat line; what starts no message after it is the rest of that line.
    QTest::newRow("chat line split over two reads")
        << ByteList{"3Kalle> he", "j"} << ByteList{"3Kalle> he", rest("3j")} << 0;
    QTest::newRow("chat line split over three reads")
        << ByteList{"3Ka", "lle> h", "ej"} << ByteList{"3Ka", rest("3lle> h"), rest("3ej")} << 0;
    // A rest too runs to the end of the read, so the second chat line is swallowed by the first
    // one's rest.
    QTest::newRow("rest of a chat line and the next one")
        << ByteList{"3Kalle> he", "j3Kalle> du"} << ByteList{"3Kalle> he", rest("3j3Kalle> du")} << 0;
    // A chat line can be followed by a message or by more of itself. A digit that makes a valid
    // message is taken as a message; restOfText() covers the exceptions.
    QTest::newRow("after a chat line, a type digit starts a message")
        << ByteList{"3Kalle> he", "6"} << ByteList{"3Kalle> he", "6"} << 0;
    QTest::newRow("a name goes on too")
        << ByteList{"1Kal", "le"} << ByteList{"1Kal", rest("1le")} << 0;
    // The move ends the chat line, so a later x has no text to continue and is dropped.
    QTest::newRow("not after a move that followed the chat line")
        << ByteList{"3hej", move, "x"} << ByteList{"3hej", move} << 0;

    // Garbage drops everything held; the next read starts afresh.
    QTest::newRow("garbage") << ByteList{bytes({0xff, 0x00, 'a', '5', 1, 2})} << ByteList{} << 0;
    QTest::newRow("type digit 0") << ByteList{"0hej"} << ByteList{} << 0;
    QTest::newRow("type digit 8") << ByteList{"86"} << ByteList{} << 0;
    QTest::newRow("type digit 9") << ByteList{"9" + move} << ByteList{} << 0;
    QTest::newRow("coordinate bytes with no 5") << ByteList{bytes({3, 17})} << ByteList{} << 0;
    QTest::newRow("garbage, then a good read") << ByteList{"zz", "6"} << ByteList{"6"} << 0;
    // What was cut out before the garbage stands; the good move after it is lost, because garbage
    // drops the remainder of the read.
    QTest::newRow("good message, then garbage in the same read")
        << ByteList{move + "x" + move} << ByteList{move} << 0;
    // The "!" breaks the held half move and is garbage itself. Nothing of either may remain, or
    // the whole move in the next read would be cut wrongly.
    QTest::newRow("garbage behind half a move")
        << ByteList{bytes({'5', 3}), "!", move} << ByteList{move} << 0;
}

void CodecTest::receiverCutsStream()
{
    QFETCH(ByteList, reads);
    QFETCH(ByteList, messages);
    QFETCH(int, held);

    MessageReceiver receiver;
    QCOMPARE(feed(receiver, reads), messages);
    QCOMPARE(int(receiver.heldBytes()), held);

    // Matters in the rows that end with bytes held: clearing has to discard a started move too.
    receiver.clear();
    QCOMPARE(int(receiver.heldBytes()), 0);
}

// A read that begins with a type digit right after a chat line that ran to
// the end of the read before: a new message, or the line's rest.
void CodecTest::restOfText_data()
{
    QTest::addColumn<ByteList>("reads");
    QTest::addColumn<ByteList>("messages");

    const QByteArray line("3Kalle> hej");
    const QByteArray move = bytes({'5', 3, 17});
    // Where a segment of Ethernet (MTU 1500, timestamps) ends.
    const QByteArray segment = "3Kalle> " + QByteArray(1448 - 8, 'a');
    // The opening "3Kalle> " is 8 bytes, so taking 8 off the filler makes the whole line exactly 2
    // * 1448 = 2896 bytes.
    const QByteArray twoSegments = "3Kalle> " + QByteArray(2 * 1448 - 8, 'a');

    // Bytes that cannot be whole messages of their type.
    QTest::newRow("7 and more text") << ByteList{line, "7 kronor"} << ByteList{line, rest("37 kronor")};
    // A restart request is a single byte. The e behind it starts no message, so the read as a
    // whole is taken as text.
    QTest::newRow("6 and more text") << ByteList{line, "6e"} << ByteList{line, rest("36e")};
    QTest::newRow("5 with no coordinates") << ByteList{line, "5 st"} << ByteList{line, rest("35 st")};
    QTest::newRow("5 with one coordinate, then text") << ByteList{line, bytes({'5', 3}) + "x"}
                                                      << ByteList{line, rest("3" + bytes({'5', 3}) + "x")};
    QTest::newRow("4 and text") << ByteList{line, "4 eller 5"} << ByteList{line, rest("34 eller 5")};
    // 4711 is above 255 and so no StartInfo, which leaves the text as the only reading.
    QTest::newRow("4 and a number too large") << ByteList{line, "4711"} << ByteList{line, rest("34711")};
    QTest::newRow("3 without a name's \"> \"") << ByteList{line, "3 dagar"} << ByteList{line, rest("33 dagar")};
    // The 5 might start a move, so it is held and gives nothing yet. The x settles it, and the
    // held byte comes out together with the x as one rest.
    QTest::newRow("5 then text in the next read") << ByteList{line, "5", "x"} << ByteList{line, rest("35x")};

    // Whole messages that may follow a chat line.
    QTest::newRow("a move") << ByteList{line, move} << ByteList{line, move};
    // Begins like the case of a 5 followed by text, but here the held 5 is completed by two valid
    // coordinates and becomes a move.
    QTest::newRow("a move in two reads") << ByteList{line, "5", bytes({3, 17})} << ByteList{line, move};
    QTest::newRow("a move and a 7") << ByteList{line, move + "7"} << ByteList{line, move, "7"};
    QTest::newRow("start info") << ByteList{line, "41"} << ByteList{line, "41"};
    QTest::newRow("a new chat line") << ByteList{line, "3Nisse> ja"} << ByteList{line, "3Nisse> ja"};
    QTest::newRow("6 and 7") << ByteList{line, "67"} << ByteList{line, "6", "7"};
    QTest::newRow("a hello at the start") << ByteList{line, "1Nisse"} << ByteList{line, "1Nisse"};
    // A hello is not expected once a game is under way, but the 6 makes room for one again.
    // Without that message the "2Nisse" would count as text, as in the rows for the middle of a
    // game.
    QTest::newRow("a hello after a restart request")
        << ByteList{"41", move, "6", line, "2Nisse"} << ByteList{"41", move, "6", line, "2Nisse"};

    // A hello in the middle of a game.
    QTest::newRow("1 after a move") << ByteList{"41", move, line, "1 eller 2"}
                                    << ByteList{"41", move, line, rest("31 eller 2")};
    // Start info alone is enough to count as being in a game; no move is needed.
    QTest::newRow("2 after start info") << ByteList{"40", line, "2 st"} << ByteList{"40", line, rest("32 st")};

    // The line so far ended where a segment ends.
    QTest::newRow("7 after one segment") << ByteList{segment, "7"} << ByteList{segment, rest("37")};
    // Any whole multiple of the segment length counts, not just the first. "41" would otherwise be
    // valid start info.
    QTest::newRow("41 after two segments") << ByteList{twoSegments, "41"} << ByteList{twoSegments, rest("341")};
    // The length is counted over the line's reads: 100 + 1348 = 1448. Counting each read by itself
    // would miss the boundary and make the 7 a message.
    QTest::newRow("7 after a segment in two reads")
        << ByteList{segment.first(100), segment.sliced(100), "7"}
        << ByteList{segment.first(100), rest("3" + segment.sliced(100)), rest("37")};
    // At 1447 bytes the line did not end on a boundary, so the 7 is a message of its own.
    QTest::newRow("7 one byte short of a segment")
        << ByteList{segment.chopped(1), "7"} << ByteList{segment.chopped(1), "7"};
    // A whole move is taken as a move even at a segment's end, unlike the lone 7 and the "41".
    QTest::newRow("a move after a segment") << ByteList{segment, move} << ByteList{segment, move};
}

void CodecTest::restOfText()
{
    QFETCH(ByteList, reads);
    QFETCH(ByteList, messages);
    MessageReceiver receiver;
    QCOMPARE(feed(receiver, reads), messages);
    // In each row the last read settles what was undecided, so no started move may be left
    // waiting.
    QCOMPARE(int(receiver.heldBytes()), 0);
}

void CodecTest::honestStreamCutAnywhere_data()
{
    QTest::addColumn<QByteArray>("stream");

    const QByteArray move = bytes({'5', 3, 17});
    // In one read this is a single host hello, "Kalle41", since the name takes everything behind
    // it. The test compares cut and uncut streams, so that reading is the yardstick here.
    QTest::newRow("a game's start, merged") << QByteArray("1Kalle") + "41";
    QTest::newRow("moves and a chat line") << move + bytes({'5', 0, 0}) + "3Kalle> hej du" + move;
    QTest::newRow("names and chat with å ä ö") << QByteArray("2\xd6rjan3\xd6rjan> h\xe4j p\xe5 dig");
    QTest::newRow("a restart") << QByteArray("6") + "7" + "1Kalle";
    // The line is 8 + 300 * 11 + 1 = 3309 bytes long, so the cuts also fall at one and at two
    // segment lengths.
    QTest::newRow("a long chat line with digits") << "3Kalle> " + QByteArray("12 34 56 7 ").repeated(300) + "6";
}

// A stream of whole messages cut in two anywhere but right before a digit
// gives the same messages as in one read.
void CodecTest::honestStreamCutAnywhere()
{
    QFETCH(QByteArray, stream);
    MessageReceiver whole;
    const ByteList uncut = feed(whole, {stream});
    // Starts at 1 and stops before the end so that neither part is empty.
    for (qsizetype cut = 1; cut < stream.size(); ++cut) {
        // A digit at the start of a read may rightly be taken as a new message, so such cuts can
        // give another result. The cast is needed because isdigit is undefined for negative
        // values, which a high byte can be in a signed char.
        if (std::isdigit(static_cast<unsigned char>(stream[cut])))
            continue;
        MessageReceiver receiver;
        const ByteList cutMessages = feed(receiver, {stream.first(cut), stream.sliced(cut)});
        // A cut inside a text yields the text and a rest, so the pieces are joined before
        // comparing. The message on failure is the position of the cut.
        QVERIFY2(joined(cutMessages) == uncut, qPrintable(QString::number(cut)));
        QCOMPARE(int(receiver.heldBytes()), 0);
    }
}

// Nothing piles up between reads, whatever comes: at most a move's first bytes wait.
void CodecTest::heldBytesStayBounded()
{
    // Mixes started moves, long texts and long runs of one byte. The list ends with a "5", so the
    // next round begins with whatever that one left waiting.
    const QList<QByteArray> reads{"5", bytes({3}), "3Kalle> " + QByteArray(70000, 'x'), "5", bytes({1}),
                                  "y", QByteArray(70000, '5'), QByteArray(5000, '\x01'), "1Kalle", "5"};
    MessageReceiver receiver;
    for (int round = 0; round < 3; ++round)
        for (const QByteArray& read : reads) {
            receiver.feed(read);
            // Checked after each read and not just at the end, since a later read could empty what
            // had piled up.
            QVERIFY(receiver.heldBytes() <= MessageReceiver::MaxHeldBytes);
        }
    // Two bytes are enough, the '5' and the column, because the row completes the move. The loop
    // alone would still pass if the limit were raised.
    QCOMPARE(MessageReceiver::MaxHeldBytes, qsizetype(2));
}

void CodecTest::encodeWindows1252_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("plain ASCII") << "Kalle Anka 1-2" << QByteArray("Kalle Anka 1-2");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("å ä ö") << "åäö" << QByteArray("\xe5\xe4\xf6");
    QTest::newRow("Å Ä Ö") << "ÅÄÖ" << QByteArray("\xc5\xc4\xd6");
    QTest::newRow("euro sign") << "5 €" << QByteArray("5 \x80");
    QTest::newRow("typographic quotes and dash")
        << QString::fromUtf16(u"\u201chej\u201d \u2013 \u2026") << QByteArray("\x93hej\x94 \x96 \x85");
    QTest::newRow("Latin-1 upper half") << QString::fromUtf16(u"\u00a0\u00ff") << QByteArray("\xa0\xff");
    // The length is given because the text starts with a zero, where a search for the end would
    // stop at once.
    QTest::newRow("control bytes pass") << QString::fromUtf16(u"\u0000\u001f", 2) << bytes({0, 31});

    // The literal is in two pieces because the d is a hex digit and would otherwise be read as
    // part of the escape \xf3.
    QTest::newRow("letter it cannot hold") << "Łódź" << QByteArray("?\xf3" "d?");
    QTest::newRow("CJK") << QString::fromUtf16(u"\u4e2d\u6587") << QByteArray("??");
    QTest::newRow("an emoji is one ?") << QString::fromUtf16(u"hej \U0001F600!") << QByteArray("hej ?!");
    QTest::newRow("two emoji, two ?") << QString::fromUtf16(u"\U0001F600\U0001F44D") << QByteArray("??");
    // Half a surrogate pair is replaced by itself; the x behind it must not be swallowed as if it
    // were the other half.
    QTest::newRow("lone high surrogate") << QString(QChar(0xd83d)) + "x" << QByteArray("?x");
    QTest::newRow("lone low surrogate") << QString(QChar(0xde00)) << QByteArray("?");
    QTest::newRow("surrogate at the end") << "a" + QString(QChar(0xd83d)) << QByteArray("a?");
    // Byte 0x80 stands for the euro sign, so this character has no byte of its own. Passing it
    // through would turn it into a euro sign at the other end.
    QTest::newRow("C1 control that Windows-1252 puts elsewhere") << QString(QChar(0x0080)) << QByteArray("?");
}

void CodecTest::encodeWindows1252()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, wire);
    QCOMPARE(toWindows1252(text), wire);
}

void CodecTest::decodeWindows1252_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("text");

    QTest::newRow("å ä ö Å Ä Ö") << QByteArray("\xe5\xe4\xf6\xc5\xc4\xd6") << "åäöÅÄÖ";
    QTest::newRow("euro sign") << QByteArray("\x80") << "€";
    QTest::newRow("0x9f") << QByteArray("\x9f") << QString(QChar(0x0178));
    // Windows-1252 assigns no character to 0x81. Mapping it to the character of the same number
    // keeps it distinct, which the round trip of all bytes relies on.
    QTest::newRow("undefined 0x81 keeps its code") << QByteArray("\x81") << QString(QChar(0x0081));
    QTest::newRow("zero byte is a character") << bytes({'a', 0, 'b'}) << QString::fromUtf16(u"a\u0000b", 3);
}

void CodecTest::decodeWindows1252()
{
    QFETCH(QByteArray, wire);
    QFETCH(QString, text);
    QCOMPARE(fromWindows1252(wire), text);
}

void CodecTest::everyByteSurvivesDecodeAndEncode()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromWindows1252(all);
    // One character per byte: nothing is dropped or merged, not even the zero byte.
    QCOMPARE(text.size(), 256);
    // Holds only if no two bytes decode to the same character and each decoded character has a way
    // back, the unassigned codes included.
    QCOMPARE(toWindows1252(text), all);
}

// No application object is created; the codec is called directly and needs no event loop.
QTEST_APPLESS_MAIN(CodecTest)
#include "codec_test.moc"
