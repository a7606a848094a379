// SPDX-License-Identifier: GPL-3.0-or-later
// Chat lines cut where TCP cuts them. The test moves into a network
// namespace of its own (it must run as root, or it skips) and sets the
// loopback's MTU, so that the segments are those of a real link: 1280 (the
// IPv6 minimum) and 1500 (Ethernet). A read that ends at a segment boundary
// inside a chat line is followed by a read that starts with a digit, at every
// place around the cut; the line must come through whole, and mid-game a
// line with a "7" right past the cut must leave both boards and the turn as
// they were.
#include "net_fixture.h"
#include "net/message_codec.h"
#include "support/raw_partner.h"
#include "support/skip_program.h"
#include "support/window_probe.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace nettest;

namespace {

QString namespaceTrouble;  // why no private network could be made; empty when it was

bool setLoopback(int mtu)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    request.ifr_mtu = mtu;
    bool ok = ::ioctl(fd, SIOCSIFMTU, &request) == 0;
    ok = ok && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return ok;
}

void enterPrivateNetwork()
{
    if (::unshare(CLONE_NEWNET) != 0)
        namespaceTrouble = QStringLiteral("no network namespace of our own (unshare: %1); run as root")
                               .arg(QString::fromLocal8Bit(std::strerror(errno)));
    else if (!setLoopback(1500))
        namespaceTrouble = QStringLiteral("the loopback of the namespace cannot be set up");
}

int connectTo(quint16 port)
{
    const int fd = connectToLoopback(port);
    const int one = 1;
    if (fd >= 0)
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

int segmentSize(int fd)
{
    int mss = 0;
    socklen_t length = sizeof mss;
    ::getsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &mss, &length);
    return mss;
}

// Cuts what one side sends to the other into reads of one segment each, as a
// slow link delivers them: the segments of one send arrive apart.
class SlowLink {
public:
    SlowLink(quint16 listenPort, quint16 targetPort)
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(listenPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listening = ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
            && ::listen(listener, 1) == 0;
        worker = std::thread([this, targetPort] { run(targetPort); });
    }
    ~SlowLink()
    {
        stop = true;
        worker.join();
        ::close(listener);
    }
    bool listening = false;
    std::atomic<int> segment = 0;

private:
    void run(quint16 targetPort)
    {
        pollfd waiting{listener, POLLIN, 0};
        while (!stop && ::poll(&waiting, 1, 20) <= 0) {
        }
        if (stop)
            return;
        const int near = ::accept(listener, nullptr, nullptr);
        const int far = connectTo(targetPort);
        segment = segmentSize(far);
        char buffer[65536];
        pollfd ends[2] = {{near, POLLIN, 0}, {far, POLLIN, 0}};
        while (!stop) {
            if (::poll(ends, 2, 20) <= 0)
                continue;
            if (ends[1].revents & POLLIN) {
                const ssize_t count = ::recv(far, buffer, sizeof buffer, 0);
                if (count <= 0 || !sendAll(near, QByteArrayView(buffer, count)))
                    break;
            }
            if (ends[0].revents & POLLIN) {
                const ssize_t count = ::recv(near, buffer, sizeof buffer, 0);
                if (count <= 0)
                    break;
                for (qsizetype at = 0; at < count; at += segment) {
                    if (!sendAll(far, QByteArrayView(buffer + at, std::min<qsizetype>(segment, count - at))))
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                }
            }
        }
        ::close(near);
        ::close(far);
    }

    int listener = -1;
    std::atomic<bool> stop = false;
    std::thread worker;
};

// A chat message whose bytes hold `digit` at `place` (counted from its "3").
QByteArray chatWithDigitAt(qsizetype size, qsizetype place, char digit)
{
    QByteArray message = "3Kalle> " + QByteArray(std::max<qsizetype>(size - 8, 0), 'a');
    message.truncate(std::max<qsizetype>(size, 1));
    for (qsizetype i = 8; i < message.size(); i += 7)
        message[i] = ' ';
    if (place > 8 && place < message.size())
        message[place] = digit;
    if (place + 1 > 8 && place + 1 < message.size())
        message[place + 1] = ' ';
    return message;
}

} // namespace

class SplitLineTest : public QObject {
    Q_OBJECT
private slots:
    void readsCutAtSegments_data();
    void readsCutAtSegments();
    void lineWithRestartDigitMidGame_data();
    void lineWithRestartDigitMidGame();

private:
    PortBlock ports{TestPorts::NetSplitLine};
};

void SplitLineTest::readsCutAtSegments_data()
{
    QTest::addColumn<int>("mtu");
    QTest::addColumn<bool>("pauseAtCut");  // the first segment arrives apart; else one send, cut where it falls
    for (const int mtu : {1280, 1500}) {
        QTest::addRow("MTU %d, cut at the first segment", mtu) << mtu << true;
        QTest::addRow("MTU %d, one send", mtu) << mtu << false;
    }
}

void SplitLineTest::readsCutAtSegments()
{
    QFETCH(int, mtu);
    QFETCH(bool, pauseAtCut);
    QVERIFY(setLoopback(mtu));
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, ports.next()));

    int cuts = 0;
    int cutsAtSegment = 0;
    for (const qsizetype size : {qsizetype(1), qsizetype(100), qsizetype(1300), qsizetype(1500), qsizetype(3000),
                                 qsizetype(16 * 1024), qsizetype(64 * 1024)}) {
        for (qsizetype offset = -2; offset <= 2; ++offset) {
            for (const char digit : {'1', '2', '3', '4', '5', '6', '7'}) {
                const int sender = connectTo(server.serverPort());
                QVERIFY(sender >= 0);
                const int segment = segmentSize(sender);
                QVERIFY2(segment > 1000 && segment < mtu - 40, qPrintable(QString::number(segment)));
                QTRY_VERIFY(server.hasPendingConnections());
                std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
                const QByteArray message = chatWithDigitAt(size, segment + offset, digit);

                std::thread writer([&] {
                    const qsizetype first = pauseAtCut ? std::min<qsizetype>(segment, message.size()) : message.size();
                    sendAll(sender, QByteArrayView(message).first(first));
                    std::this_thread::sleep_for(std::chrono::milliseconds(pauseAtCut ? 20 : 0));
                    sendAll(sender, QByteArrayView(message).sliced(first));
                });
                MessageReceiver receiver;
                QString line;
                qsizetype got = 0;
                bool other = false;
                while (got < message.size() && QTest::qWaitFor([&] { return socket->bytesAvailable() > 0; }, 5000)) {
                    const QByteArray read = socket->readAll();
                    got += read.size();
                    if (got < message.size()) {
                        ++cuts;
                        cutsAtSegment += got % segment == 0;
                    }
                    for (const Message& m : receiver.feed(read)) {
                        const Chat* chat = std::get_if<Chat>(&m);
                        other = other || !chat || chat->rest != !line.isEmpty();
                        if (chat)
                            line += chat->line;
                    }
                }
                writer.join();
                ::close(sender);
                QCOMPARE(got, message.size());
                QVERIFY2(!other, message.mid(segment - 3, 8).constData());
                QCOMPARE(line, QString::fromLatin1(message.sliced(1)));
            }
        }
    }
    qInfo("MTU %d: %d reads ended inside a line, %d of them at a segment boundary", mtu, cuts, cutsAtSegment);
    if (pauseAtCut)
        QVERIFY(cutsAtSegment > 0);
}

void SplitLineTest::lineWithRestartDigitMidGame_data()
{
    QTest::addColumn<int>("mtu");
    QTest::addColumn<QByteArray>("afterCut");  // what the line holds right past the segment
    QTest::newRow("MTU 1500, 7 and text") << 1500 << QByteArray("7 kronor");
    QTest::newRow("MTU 1500, 71 and text") << 1500 << QByteArray("71 kronor");
    QTest::newRow("MTU 1280, 7 and text") << 1280 << QByteArray("7 kronor");
    QTest::newRow("MTU 1280, 6, 4 and 5") << 1280 << QByteArray("6 4 5 st");
}

// Two windows mid-game, the guest's line reaching the host cut at the first
// segment boundary, with a restart digit right past it.
void SplitLineTest::lineWithRestartDigitMidGame()
{
    QFETCH(int, mtu);
    QFETCH(QByteArray, afterCut);
    QVERIFY(setLoopback(mtu));
    const quint16 hostPort = ports.next();
    const quint16 linkPort = ports.next();
    Player host(hostPort, drawHostStarts(true));
    NET_CHECK(host.show());
    WindowProbe(*host).stateForSetUp().playerName = QStringLiteral("Värd");
    SlowLink link(linkPort, hostPort);
    QVERIFY(link.listening);
    // The guest connects through the link: everything it sends reaches the host
    // a segment at a time. It connects to the port it would listen on, which
    // the link holds, so it plays without listening.
    Player through(linkPort);
    NET_CHECK(through.show());
    WindowProbe(*through).stateForSetUp().playerName = QStringLiteral("Gäst");
    WindowProbe(*through).windowStateForSetUp().peerAddress = QStringLiteral("127.0.0.1");
    through->ConnectToPeer();
    QTRY_VERIFY(WindowProbe(*host).state().connected && WindowProbe(*through).state().myTurn == false);
    QTRY_COMPARE(WindowProbe(*through).state().opponentName, QStringLiteral("Värd"));
    QTRY_COMPARE(WindowProbe(*host).state().opponentName, QStringLiteral("Gäst"));
    QTRY_COMPARE(status(*through), QStringLiteral("Väntar på att Värd ska lägga"));

    clickCell(*host, 3, 3);
    QTRY_VERIFY(WindowProbe(*through).state().myTurn);
    clickCell(*through, 4, 4);
    QTRY_VERIFY(WindowProbe(*host).state().myTurn);

    const int segment = link.segment;
    QVERIFY(segment > 1000);
    // "3Gäst> " is 7 bytes; the byte at the segment size starts the next read.
    QString text(segment - 7, u'a');
    text += QString::fromLatin1(afterCut) + QStringLiteral(" och mer text");
    WindowProbe(*through).txtInput()->setText(text);
    QTest::keyClick(WindowProbe(*through).txtInput(), Qt::Key_Return);
    // Both segments, and any answer the host might send, are through by then.
    QTest::qWait(1000);

    for (Player* player : {&host, &through}) {
        const GameState& state = WindowProbe(**player).state();
        QCOMPARE(state.board(3, 3), player == &host ? OwnStone : OpponentStone);
        QCOMPARE(state.board(4, 4), player == &host ? OpponentStone : OwnStone);
        QVERIFY(shows(**player, 3, 3, player == &host ? Tile::Own : Tile::Opponent));
    }
    QVERIFY(WindowProbe(*host).state().myTurn);
    QVERIFY(!WindowProbe(*through).state().myTurn);
    QCOMPARE(int(WindowProbe(*host).state().hostStarts), 1);
    QCOMPARE(status(*host), QStringLiteral("Din tur att lägga"));
    const QString line = QStringLiteral("Gäst> ") + text;
    QVERIFY(host->logText().remove(QStringLiteral("\r\n")).endsWith(line));
}

int main(int argc, char** argv)
{
    enterPrivateNetwork();
    if (!namespaceTrouble.isEmpty())
        skipProgram(namespaceTrouble);
    QApplication app(argc, argv);
    SplitLineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "split_line_test.moc"
