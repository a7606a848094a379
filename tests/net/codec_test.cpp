// The wire codec without any socket: the bytes of each message, the StartInfo
// number, the type digit, the cutting of a byte stream into messages, and the
// single-byte text that names and chat lines travel in.

#include "net/message_codec.h"
#include "text/windows1252.h"

#include <QTest>

#include <optional>

using ByteList = QList<QByteArray>;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int value : values)
        out.append(char(value));
    return out;
}

} // namespace

class CodecTest : public QObject {
    Q_OBJECT
private slots:
    void messageBytes_data();
    void messageBytes();
    void moveBytes_data();
    void moveBytes();
    void startInfo_data();
    void startInfo();
    void messageType_data();
    void messageType();
    void receiverCutsStream_data();
    void receiverCutsStream();
    void encodeWindows1252_data();
    void encodeWindows1252();
    void decodeWindows1252_data();
    void decodeWindows1252();
    void everyByteSurvivesDecodeAndEncode();
};

void CodecTest::messageBytes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("host hello") << int(MessageType::HostHello) << "Kalle" << QByteArray("1Kalle");
    QTest::newRow("host hello, no name") << int(MessageType::HostHello) << "" << QByteArray("1");
    QTest::newRow("guest hello with ö") << int(MessageType::GuestHello) << "Örjan" << QByteArray("2\xd6rjan");
    QTest::newRow("chat with å ä ö")
        << int(MessageType::Chat) << "Åsa> hej på dig, älskade ö" << QByteArray("3\xc5sa> hej p\xe5 dig, \xe4lskade \xf6");
    QTest::newRow("chat, empty name") << int(MessageType::Chat) << "> hej" << QByteArray("3> hej");
    QTest::newRow("start info 0") << int(MessageType::StartInfo) << "0" << QByteArray("40");
    QTest::newRow("start info 1") << int(MessageType::StartInfo) << "1" << QByteArray("41");
    QTest::newRow("restart request") << int(MessageType::RestartRequest) << "" << QByteArray("6");
    QTest::newRow("restart ready") << int(MessageType::RestartReady) << "" << QByteArray("7");
    QTest::newRow("name Windows-1252 cannot hold") << int(MessageType::HostHello) << "Łukasz" << QByteArray("1?ukasz");
}

void CodecTest::messageBytes()
{
    QFETCH(int, type);
    QFETCH(QString, payload);
    QFETCH(QByteArray, wire);
    QCOMPARE(toWindows1252(makeMessage(MessageType(type), payload)), wire);
}

void CodecTest::moveBytes_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("3, 17") << 3 << 17 << bytes({0x35, 0x03, 0x11});
    QTest::newRow("top left, two zero bytes") << 0 << 0 << bytes({0x35, 0x00, 0x00});
    QTest::newRow("bottom right") << 31 << 31 << bytes({0x35, 0x1f, 0x1f});
    QTest::newRow("column and row apart") << 31 << 0 << bytes({0x35, 0x1f, 0x00});
}

void CodecTest::moveBytes()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QByteArray, wire);
    const QString message = makeMoveMessage(std::uint8_t(x), std::uint8_t(y));
    QCOMPARE(message.size(), 3);
    QCOMPARE(toWindows1252(message), wire);
}

void CodecTest::startInfo_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("value");  // -1: not a StartInfo number

    QTest::newRow("0") << "0" << 0;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("255, the largest") << "255" << 255;
    QTest::newRow("leading zeros") << "007" << 7;

    QTest::newRow("256, one too many") << "256" << -1;
    QTest::newRow("far too many digits") << "99999999999999999999" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("minus") << "-1" << -1;
    QTest::newRow("plus") << "+1" << -1;
    QTest::newRow("leading blank") << " 1" << -1;
    QTest::newRow("trailing blank") << "1 " << -1;
    QTest::newRow("letters") << "abc" << -1;
    QTest::newRow("digit then letter") << "1a" << -1;
    QTest::newRow("fraction") << "1.0" << -1;
    QTest::newRow("a digit of another script") << QString(QChar(0x0661)) << -1;
    QTest::newRow("full-width digit") << QString(QChar(0xff11)) << -1;
}

void CodecTest::startInfo()
{
    QFETCH(QString, payload);
    QFETCH(int, value);
    const std::optional<std::uint8_t> parsed = parseStartInfo(payload);
    if (value < 0) {
        QVERIFY(!parsed);
    } else {
        QVERIFY(parsed);
        QCOMPARE(int(*parsed), value);
    }
}

void CodecTest::messageType_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");  // 0: no message type

    for (char digit = '1'; digit <= '7'; ++digit)
        QTest::addRow("%c alone", digit) << QString(QChar(digit)) << int(digit);
    QTest::newRow("type with payload") << "3hej" << int('3');
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("8") << "8" << 0;
    QTest::newRow("9") << "9" << 0;
    QTest::newRow("letter") << "a5" << 0;
    QTest::newRow("blank first") << " 1" << 0;
    QTest::newRow("digit of another script") << QString(QChar(0x0661)) << 0;
}

void CodecTest::messageType()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    const std::optional<MessageType> parsed = messageTypeOf(text);
    if (type == 0) {
        QVERIFY(!parsed);
    } else {
        QVERIFY(parsed);
        QCOMPARE(int(*parsed), type);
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
    QTest::newRow("half a move still on its way") << ByteList{move + bytes({'5', 0})} << ByteList{move} << 2;
    QTest::newRow("lone 5 still on its way") << ByteList{"5"} << ByteList{} << 1;

    // A broken move is dropped and cutting goes on at the byte that broke it.
    QTest::newRow("5 with one coordinate, then a chat line")
        << ByteList{bytes({'5', 3}) + "3Kalle> hej"} << ByteList{"3Kalle> hej"} << 0;
    QTest::newRow("5 with one coordinate, chat line in the next read")
        << ByteList{bytes({'5', 3}), "3Kalle> hej"} << ByteList{"3Kalle> hej"} << 0;
    QTest::newRow("5 directly followed by a chat line") << ByteList{"53Kalle> hej"} << ByteList{"3Kalle> hej"} << 0;
    QTest::newRow("5 followed by 6") << ByteList{"56"} << ByteList{"6"} << 0;
    QTest::newRow("5, a coordinate, then 7") << ByteList{bytes({'5', 1}) + "7"} << ByteList{"7"} << 0;
    QTest::newRow("5x and a chat line: x starts nothing") << ByteList{"5x3hej"} << ByteList{} << 0;
    QTest::newRow("x coordinate 32") << ByteList{bytes({'5', 32, 1})} << ByteList{} << 0;
    QTest::newRow("y coordinate 32") << ByteList{bytes({'5', 1, 32})} << ByteList{} << 0;
    QTest::newRow("high byte after 5") << ByteList{bytes({'5', 0xe5, 1})} << ByteList{} << 0;

    // A read can end inside a chat line; what starts no message after it is the rest of that line.
    QTest::newRow("chat line split over two reads")
        << ByteList{"3Kalle> he", "j"} << ByteList{"3Kalle> he", "3j"} << 0;
    QTest::newRow("chat line split over three reads")
        << ByteList{"3Ka", "lle> h", "ej"} << ByteList{"3Ka", "3lle> h", "3ej"} << 0;
    QTest::newRow("rest of a chat line and the next one")
        << ByteList{"3Kalle> he", "j3Kalle> du"} << ByteList{"3Kalle> he", "3j3Kalle> du"} << 0;
    QTest::newRow("after a chat line, a type digit starts a message")
        << ByteList{"3Kalle> he", "6"} << ByteList{"3Kalle> he", "6"} << 0;
    QTest::newRow("only a chat line is continued")
        << ByteList{"1Kal", "le"} << ByteList{"1Kal"} << 0;
    QTest::newRow("not after a move that followed the chat line")
        << ByteList{"3hej", move, "x"} << ByteList{"3hej", move} << 0;

    // Garbage drops everything held; the next read starts afresh.
    QTest::newRow("garbage") << ByteList{bytes({0xff, 0x00, 'a', '5', 1, 2})} << ByteList{} << 0;
    QTest::newRow("type digit 0") << ByteList{"0hej"} << ByteList{} << 0;
    QTest::newRow("type digit 8") << ByteList{"86"} << ByteList{} << 0;
    QTest::newRow("type digit 9") << ByteList{"9" + move} << ByteList{} << 0;
    QTest::newRow("coordinate bytes with no 5") << ByteList{bytes({3, 17})} << ByteList{} << 0;
    QTest::newRow("garbage, then a good read") << ByteList{"zz", "6"} << ByteList{"6"} << 0;
    QTest::newRow("good message, then garbage in the same read")
        << ByteList{move + "x" + move} << ByteList{move} << 0;
    QTest::newRow("garbage behind half a move")
        << ByteList{bytes({'5', 3}), "!", move} << ByteList{move} << 0;
}

void CodecTest::receiverCutsStream()
{
    QFETCH(ByteList, reads);
    QFETCH(ByteList, messages);
    QFETCH(int, held);

    MessageReceiver receiver;
    ByteList cut;
    for (const QByteArray& read : reads)
        for (const QByteArray& message : receiver.Feed(read))
            cut.append(message);
    QCOMPARE(cut, messages);
    QCOMPARE(int(receiver.heldBytes()), held);

    receiver.clear();
    QCOMPARE(int(receiver.heldBytes()), 0);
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
    QTest::newRow("control bytes pass") << QString::fromUtf16(u"\u0000\u001f", 2) << bytes({0, 31});

    QTest::newRow("letter it cannot hold") << "Łódź" << QByteArray("?\xf3" "d?");
    QTest::newRow("CJK") << QString::fromUtf16(u"\u4e2d\u6587") << QByteArray("??");
    QTest::newRow("an emoji is one ?") << QString::fromUtf16(u"hej \U0001F600!") << QByteArray("hej ?!");
    QTest::newRow("two emoji, two ?") << QString::fromUtf16(u"\U0001F600\U0001F44D") << QByteArray("??");
    QTest::newRow("lone high surrogate") << QString(QChar(0xd83d)) + "x" << QByteArray("?x");
    QTest::newRow("lone low surrogate") << QString(QChar(0xde00)) << QByteArray("?");
    QTest::newRow("surrogate at the end") << "a" + QString(QChar(0xd83d)) << QByteArray("a?");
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
    QCOMPARE(text.size(), 256);
    QCOMPARE(toWindows1252(text), all);
}

QTEST_APPLESS_MAIN(CodecTest)
#include "codec_test.moc"
