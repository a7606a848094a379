// SPDX-License-Identifier: GPL-3.0-or-later
// One game window against a partner made of a bare socket, so that the test
// sees and writes the exact bytes on the wire. Two copies of the program could
// agree on a wrong encoding between themselves; a byte-level partner cannot.

#include "net_fixture.h"

#include "text/windows1252.h"
#include "support/window_probe.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <tuple>

using namespace nettest;

namespace {

// The partner: a listener that takes one connection, or a socket that
// connects out; it collects everything the window sends.
class RawPeer : public QObject {
public:
    void listen(quint16 port)
    {
        QVERIFY(server.listen(QHostAddress::Any, port));
        connect(&server, &QTcpServer::newConnection, this, [this] { adopt(server.nextPendingConnection()); });
    }

    void connectTo(quint16 port)
    {
        auto* outgoing = new QTcpSocket(this);
        adopt(outgoing);
        outgoing->connectToHost(QHostAddress::LocalHost, port);
        QTRY_COMPARE(outgoing->state(), QAbstractSocket::ConnectedState);
    }

    bool isConnected() const { return socket && socket->state() == QAbstractSocket::ConnectedState; }

    void send(const QByteArray& bytes)
    {
        QVERIFY(isConnected());
        QCOMPARE(socket->write(bytes), bytes.size());
        socket->flush();
    }

    // Waits for the window's next bytes and checks that they are exactly these.
    void expect(const QByteArray& bytes)
    {
        QTRY_VERIFY2(received.size() >= bytes.size(), received.toHex(' ').constData());
        QCOMPARE(received.left(bytes.size()).toHex(' '), bytes.toHex(' '));
        received.remove(0, bytes.size());
    }

    // Checks that nothing came before this marker that the window sends now.
    void expectOnly(MainWindow& window)
    {
        window.SendMessage(Chat{QStringLiteral("marker")});
        NET_CHECK(expect("3marker"));
        QCOMPARE(received.toHex(' '), QByteArray());
    }

    QByteArray received;
    std::function<void(const QByteArray&)> onBytes;

private:
    void adopt(QTcpSocket* connection)
    {
        if (!connection || socket)
            return;
        socket = connection;
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this] {
            const QByteArray bytes = socket->readAll();
            received += bytes;
            if (onBytes)
                onBytes(bytes);
        });
    }

    QTcpServer server;
    QTcpSocket* socket = nullptr;
};

// What the window knows, to compare before and after a message.
struct Snapshot {
    explicit Snapshot(MainWindow& window)
        : board(WindowProbe(window).state().board.cells)
        , state(WindowProbe(window).state())
        , log(window.logText())
        , status(WindowProbe(window).lblStatus()->text())
        , picture(WindowProbe(window).pctBild()->backingImage())
        , blinking(WindowProbe(window).tmrBlink()->isActive())
        , highlighting(WindowProbe(window).tmrBsenast()->isActive())
    {
    }
    auto fields() const
    {
        return std::tie(board, state.myTurn, state.hostStarts, state.opponentName, state.playerName, state.isHost,
                        state.connected, state.lastMove, state.lastMoveValue, state.highlightTicks,
                        state.restartTicks, state.winLine, state.winValue, state.winLineHidden, log, status, picture,
                        blinking, highlighting);
    }
    bool operator==(const Snapshot& other) const { return fields() == other.fields(); }

    std::array<CellValue, CellCount> board;
    GameState state;
    QString log;
    QString status;
    QImage picture;
    bool blinking;
    bool highlighting;
};

} // namespace

class RawPeerTest : public QObject {
    Q_OBJECT
private slots:
    void guestOnTheWire();
    void hostOnTheWire();
    void hostRequestsRestartEveryNinthTick();
    void restartCountCarriesOverAConnection();
    void malformedMessagesChangeNothing_data();
    void malformedMessagesChangeNothing();
    void partnerNameGoesOnOverReadsUpToABound();
    void cleanup()
    {
        player.reset();
        peer.reset();
    }

private:
    // The window as guest of the raw partner, with the partner's hello done.
    void connectAsGuest(const QString& name);
    // The raw partner as guest of the window, with both hellos done.
    void connectAsHost(const QString& name, bool hostStarts);
    // The window, as host with the first move, wins on row 0.
    void winAsHost();

    PortBlock ports{TestPorts::NetRawPeer};
    std::unique_ptr<Player> player;
    std::unique_ptr<RawPeer> peer;
};

void RawPeerTest::connectAsGuest(const QString& name)
{
    const quint16 port = ports.next();
    peer = std::make_unique<RawPeer>();
    NET_CHECK(peer->listen(port));
    player = std::make_unique<Player>(port);
    NET_CHECK(player->show());
    WindowProbe(**player).stateForSetUp().playerName = name;
    WindowProbe(**player).windowStateForSetUp().peerAddress = QStringLiteral("127.0.0.1");
    (*player)->ConnectToPeer();
    QTRY_VERIFY(peer->isConnected() && WindowProbe(**player).state().connected);
    QVERIFY(!WindowProbe(**player).state().isHost);
    // Nothing is said until the host speaks.
    QCOMPARE(peer->received, QByteArray());
    NET_CHECK(peer->send("1\xc5sa"));
    NET_CHECK(peer->expect(toWindows1252(QStringLiteral("2") + name)));
    QCOMPARE(WindowProbe(**player).state().opponentName, QStringLiteral("Åsa"));
}

void RawPeerTest::connectAsHost(const QString& name, bool hostStarts)
{
    const quint16 port = ports.next();
    player = std::make_unique<Player>(port, drawHostStarts(hostStarts));
    NET_CHECK(player->show());
    WindowProbe(**player).stateForSetUp().playerName = name;
    peer = std::make_unique<RawPeer>();
    NET_CHECK(peer->connectTo(port));
    NET_CHECK(peer->expect(toWindows1252(QStringLiteral("1") + name)));
    QVERIFY(WindowProbe(**player).state().isHost);
    QVERIFY(WindowProbe(**player).state().connected);
    NET_CHECK(peer->send("2G\xe4st"));
    NET_CHECK(peer->expect(hostStarts ? "41" : "40"));
    QCOMPARE(WindowProbe(**player).state().opponentName, QStringLiteral("Gäst"));
}

void RawPeerTest::guestOnTheWire()
{
    NET_CHECK(connectAsGuest(QStringLiteral("Bertil")));

    NET_CHECK(peer->send("41"));
    QTRY_COMPARE(status(**player), QStringLiteral("Väntar på att Åsa ska lägga"));
    QVERIFY(!WindowProbe(**player).state().myTurn);

    // A move and a chat line that arrive in one read are both handled.
    NET_CHECK(peer->send(moveBytes(3, 17) + "3\xc5sa> h\xe4j"));
    QTRY_COMPARE(lastLogLine(**player), QStringLiteral("Åsa> häj"));
    QCOMPARE(WindowProbe(**player).state().board(3, 17), OpponentStone);
    QVERIFY(WindowProbe(**player).state().myTurn);
    QCOMPARE(status(**player), QStringLiteral("Din tur att lägga"));

    clickCell(**player, 4, 17);
    NET_CHECK(peer->expect(moveBytes(4, 17)));
    QCOMPARE(status(**player), QStringLiteral("Väntar på att Åsa ska lägga"));

    typeLine(**player, QStringLiteral("hej åäö ÅÄÖ € \U0001F600 Ł"));
    NET_CHECK(peer->expect("3Bertil> hej \xe5\xe4\xf6 \xc5\xc4\xd6 \x80 ? ?"));
    QCOMPARE(lastLogLine(**player), QStringLiteral("Bertil> hej åäö ÅÄÖ € \U0001F600 Ł"));

    // A move whose last byte comes in a read of its own.
    NET_CHECK(peer->send(QByteArray("5") + char(0)));
    QTest::qWait(50);
    NET_CHECK(peer->send(QByteArray(1, char(0))));
    QTRY_COMPARE(WindowProbe(**player).state().board(0, 0), OpponentStone);
    QVERIFY(shows(**player, 0, 0, Tile::Opponent));

    // A stone onto a stone replaces it: there is no referee.
    NET_CHECK(peer->send(moveBytes(4, 17)));
    QTRY_COMPARE(WindowProbe(**player).state().board(4, 17), OpponentStone);
    QVERIFY(shows(**player, 4, 17, Tile::Opponent));
    QVERIFY(WindowProbe(**player).state().myTurn);

    // A new game that the guest begins.
    NET_CHECK(peer->send("40"));
    QTRY_COMPARE(status(**player), QStringLiteral("Du börjar!"));
    QVERIFY(boardIsEmpty(**player));
    QVERIFY(WindowProbe(**player).state().myTurn);

    // The restart request clears the board and is answered at once.
    clickCell(**player, 9, 9);
    NET_CHECK(peer->expect(moveBytes(9, 9)));
    NET_CHECK(peer->send("6"));
    NET_CHECK(peer->expect("7"));
    QVERIFY(boardIsEmpty(**player));

    // A name the guest changes goes out with its next hello.
    typeLine(**player, QStringLiteral("/namn Örjan"));
    NET_CHECK(peer->send("1\xc5sa"));
    NET_CHECK(peer->expect("2\xd6rjan"));
    NET_CHECK(peer->expectOnly(**player));
}

void RawPeerTest::hostOnTheWire()
{
    NET_CHECK(connectAsHost(QString(), false));
    QCOMPARE(status(**player), QStringLiteral("Spelet har börjat - väntar på att det ska bli din tur"));
    QVERIFY(!WindowProbe(**player).state().myTurn);

    NET_CHECK(peer->send(moveBytes(31, 0)));
    QTRY_VERIFY(WindowProbe(**player).state().myTurn);
    clickCell(**player, 0, 31);
    NET_CHECK(peer->expect(moveBytes(0, 31)));
    QCOMPARE(status(**player), QStringLiteral("Väntar på att Gäst ska lägga"));

    // With no name, chat lines begin with "> ".
    typeLine(**player, QStringLiteral("hej"));
    NET_CHECK(peer->expect("3> hej"));
    NET_CHECK(peer->expectOnly(**player));
}

void RawPeerTest::winAsHost()
{
    QCOMPARE(status(**player), QStringLiteral("Du börjar!"));
    for (int x = 0; x < 5; ++x) {
        clickCell(**player, x, 0);
        NET_CHECK(peer->expect(moveBytes(x, 0)));
        if (x < 4) {
            NET_CHECK(peer->send(moveBytes(2 * x, 2)));
            QTRY_VERIFY(WindowProbe(**player).state().myTurn);
        }
    }
    QCOMPARE(status(**player), QStringLiteral("Du har vunnit!"));
    QVERIFY(WindowProbe(**player).tmrBlink()->isActive());
}

// Notes the blink tick at which each restart request "6" reaches the partner.
static void recordRestartRequests(RawPeer& peer, const QSignalSpy& ticks, QList<int>& requestedAt)
{
    peer.onBytes = [&ticks, &requestedAt](const QByteArray& bytes) {
        for (const char byte : bytes)
            if (byte == '6')
                requestedAt.append(int(ticks.count()));
    };
}

void RawPeerTest::hostRequestsRestartEveryNinthTick()
{
    NET_CHECK(connectAsHost(QStringLiteral("Anna"), true));
    QSignalSpy ticks(WindowProbe(**player).tmrBlink(), &QTimer::timeout);
    BlinkRecorder line(**player);
    NET_CHECK(winAsHost());

    // The tick count at which each restart request arrives. Unanswered, the
    // request comes again nine ticks later.
    QList<int> requestedAt;
    recordRestartRequests(*peer, ticks, requestedAt);
    QTRY_COMPARE_WITH_TIMEOUT(requestedAt.size(), 2, 8000);
    QCOMPARE(requestedAt, (QList<int>{9, 18}));
    NET_CHECK(peer->expect("66"));
    QCOMPARE(line.ticks, BlinkRecorder::alternating(Tile::Empty, Tile::Own, 18));

    NET_CHECK(peer->send("7"));
    NET_CHECK(peer->expect("1Anna"));
    QVERIFY(!WindowProbe(**player).tmrBlink()->isActive());
    QCOMPARE(int(WindowProbe(**player).state().hostStarts), 0);
    QCOMPARE(status(**player), QStringLiteral("Spelet har börjat - väntar på att det ska bli din tur"));
    QVERIFY(!WindowProbe(**player).state().myTurn);
    QVERIFY(boardIsEmpty(**player));
    NET_CHECK(peer->send("2G\xe4st"));
    NET_CHECK(peer->expect("40"));
    NET_CHECK(peer->expectOnly(**player));
}

void RawPeerTest::restartCountCarriesOverAConnection()
{
    NET_CHECK(connectAsHost(QStringLiteral("Anna"), true));
    const quint16 port = (*player)->options().port;
    QSignalSpy ticks(WindowProbe(**player).tmrBlink(), &QTimer::timeout);
    NET_CHECK(winAsHost());

    // The partner leaves part way to the restart request.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 4, 5000);
    peer.reset();
    QTRY_VERIFY(!WindowProbe(**player).state().connected);
    QVERIFY(!WindowProbe(**player).tmrBlink()->isActive());
    const int counted = WindowProbe(**player).state().restartTicks;
    QVERIFY2(counted > 0 && counted < 9, qPrintable(QString::number(counted)));

    // The next decided game asks for the restart that many ticks sooner.
    peer = std::make_unique<RawPeer>();
    NET_CHECK(peer->connectTo(port));
    NET_CHECK(peer->expect("1Anna"));
    NET_CHECK(peer->send("2G\xe4st"));
    NET_CHECK(peer->expect("41"));
    ticks.clear();
    NET_CHECK(winAsHost());
    QList<int> requestedAt;
    recordRestartRequests(*peer, ticks, requestedAt);
    QTRY_COMPARE_WITH_TIMEOUT(requestedAt.size(), 1, 5000);
    QCOMPARE(requestedAt.first(), 9 - counted);
}

void RawPeerTest::malformedMessagesChangeNothing_data()
{
    QTest::addColumn<QString>("message");

    const auto chars = [](std::initializer_list<char16_t> codes) {
        QString text;
        for (const char16_t code : codes)
            text.append(QChar(code));
        return text;
    };

    QTest::newRow("empty") << QString();
    QTest::newRow("0") << "0";
    QTest::newRow("8") << "8";
    QTest::newRow("9") << "9";
    QTest::newRow("letter") << "a";
    QTest::newRow("letter before a hello") << "x1Kalle";
    QTest::newRow("blank before a hello") << " 1Kalle";
    QTest::newRow("digit of another script") << chars({0x0661, u'K'});
    QTest::newRow("start info, no number") << "4";
    QTest::newRow("start info 4abc") << "4abc";
    QTest::newRow("start info 4256") << "4256";
    QTest::newRow("start info minus") << "4-1";
    QTest::newRow("start info blank") << "4 1";
    QTest::newRow("start info trailing blank") << "41 ";
    QTest::newRow("move, no coordinates") << "5";
    QTest::newRow("move, one coordinate") << chars({u'5', 3});
    QTest::newRow("move, x is 32") << chars({u'5', 32, 3});
    QTest::newRow("move, y is 32") << chars({u'5', 3, 32});
    QTest::newRow("move, y is a letter") << chars({u'5', 3, u'a'});
    QTest::newRow("move, x is the euro sign") << chars({u'5', 0x20ac, 3});
    QTest::newRow("move, y above one byte") << chars({u'5', 3, 0x0103});
}

// A hello that ran to the end of a read goes on in the next read that starts
// with no type digit; however much a partner sends, the name stops at 4,096
// characters, cut with an ellipsis.
void RawPeerTest::partnerNameGoesOnOverReadsUpToABound()
{
    NET_CHECK(connectAsHost(QStringLiteral("Gäst"), true));
    (*player)->receiveBytes("son");
    QCOMPARE(WindowProbe(**player).state().opponentName, QStringLiteral("Gästson"));

    const QByteArray flood(48 * 1024, 'x');
    for (int i = 0; i < 4; ++i)
        (*player)->receiveBytes(flood);
    QCOMPARE(WindowProbe(**player).state().opponentName.size(), 4096);
    QVERIFY(WindowProbe(**player).state().opponentName.endsWith(u'…'));
    QVERIFY(WindowProbe(**player).state().opponentName.startsWith(QStringLiteral("Gästsonxxx")));
}

void RawPeerTest::malformedMessagesChangeNothing()
{
    QFETCH(QString, message);

    // In the middle of a game: stones on the board, the guest's turn.
    NET_CHECK(connectAsGuest(QStringLiteral("Bertil")));
    NET_CHECK(peer->send("40"));
    QTRY_VERIFY(WindowProbe(**player).state().myTurn);
    clickCell(**player, 3, 3);
    NET_CHECK(peer->expect(moveBytes(3, 3)));
    NET_CHECK(peer->send(moveBytes(4, 4)));
    QTRY_VERIFY(WindowProbe(**player).state().myTurn);

    const Snapshot before(**player);
    (*player)->receiveBytes(toWindows1252(message));
    const Snapshot after(**player);

    QVERIFY(after == before);
    NET_CHECK(peer->expectOnly(**player));
}

QTEST_MAIN(RawPeerTest)
#include "raw_peer_test.moc"
