// SPDX-License-Identifier: GPL-3.0-or-later
// The start of a game: the host's draw of who moves first, the hellos and
// the start message, and what each side shows meanwhile.
#include "game_pair.h"

#include <QTest>

class GameStartTest : public QObject {
    Q_OBJECT
private slots:
    void drawDecidesWhoStarts_data();
    void drawDecidesWhoStarts();
    void hostStartsInOrder();
    void guestReadsTheStart_data();
    void guestReadsTheStart();
    void guestHelloDuringTheHostsStart();
};

void GameStartTest::drawDecidesWhoStarts_data()
{
    QTest::addColumn<double>("draw");
    QTest::addColumn<bool>("hostStarts");
    QTest::newRow("lowest draw: the guest") << 0.0 << false;
    QTest::newRow("just under a half: the guest") << 0.4999 << false;
    QTest::newRow("a half: the host") << 0.5 << true;
    QTest::newRow("highest draw: the host") << 0.9999 << true;
}

void GameStartTest::drawDecidesWhoStarts()
{
    QFETCH(double, draw);
    QFETCH(bool, hostStarts);
    GamePair pair(draw);
    pair.connect();

    for (Game* side : {&pair.host, &pair.guest}) {
        QCOMPARE(int(side->state().hostStarts), int(hostStarts));
        QVERIFY(side->state().connected);
        QVERIFY(side->state().board.cells == Board{}.cells);
    }
    QVERIFY(pair.host.state().isHost);
    QVERIFY(!pair.guest.state().isHost);
    QCOMPARE(pair.host.state().myTurn, hostStarts);
    QCOMPARE(pair.guest.state().myTurn, !hostStarts);
    QCOMPARE(pair.host.state().opponentName, QStringLiteral("Gäst"));
    QCOMPARE(pair.guest.state().opponentName, QStringLiteral("Värd"));

    const QString first = QStringLiteral("Du börjar!");
    QCOMPARE(pair.hostView.status,
             hostStarts ? first : QStringLiteral("Spelet har börjat - väntar på att det ska bli din tur"));
    QCOMPARE(pair.guestView.status, hostStarts ? QStringLiteral("Väntar på att Värd ska lägga") : first);
}

// The host shows who starts and clears its board before it lets waiting
// events run, and says hello only after them; the guest answers the hello
// with its own, and the host answers that with who starts.
void GameStartTest::hostStartsInOrder()
{
    GamePair pair(0.75);
    pair.connect();
    const QStringList host{
        QStringLiteral("intro off"),
        QStringLiteral("status Du börjar!"),
        QStringLiteral("intro off"),
        QStringLiteral("clear"),
        QStringLiteral("pending events"),
        QStringLiteral("send 1V%E4rd"),
        QStringLiteral("send 41"),
    };
    QCOMPARE(pair.hostView.events, host);
    const QStringList guest{
        QStringLiteral("intro off"),
        QStringLiteral("blink off"),
        QStringLiteral("send 2G%E4st"),
        QStringLiteral("intro off"),
        QStringLiteral("clear"),
        QStringLiteral("status Väntar på att Värd ska lägga"),
    };
    QCOMPARE(pair.guestView.events, guest);
}

// However the start reaches the guest, it comes to the same game.
void GameStartTest::guestReadsTheStart_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    QTest::newRow("a read a send") << int(Reads::PerSend) << 0;
    QTest::newRow("all in one read") << int(Reads::Merged) << 0;
    // A read of one byte, a type digit alone, is the rest of a name before it.
    QTest::newRow("two bytes a read") << int(Reads::Sized) << 2;
    QTest::newRow("three bytes a read") << int(Reads::Sized) << 3;
    QTest::newRow("seven bytes a read") << int(Reads::Sized) << 7;
}

void GameStartTest::guestReadsTheStart()
{
    QFETCH(int, kind);
    QFETCH(int, size);
    GamePair pair(0.25, QStringLiteral("Värden Ärlig"), QStringLiteral("Gästen Öst"));
    pair.connect(Reads{Reads::Kind(kind), size});
    QCOMPARE(pair.guest.state().opponentName, QStringLiteral("Värden Ärlig"));
    QCOMPARE(pair.host.state().opponentName, QStringLiteral("Gästen Öst"));
    QCOMPARE(int(pair.guest.state().hostStarts), 0);
    QVERIFY(pair.guest.state().myTurn);
    QVERIFY(!pair.host.state().myTurn);
}

// The host's start lets waiting events run: a guest whose hello is read
// there is told who starts before the host's own hello goes out.
void GameStartTest::guestHelloDuringTheHostsStart()
{
    GamePair pair(0.75);
    pair.guest.connectedAsGuest();
    pair.hostView.pendingEvents = [&] { pair.host.receiveBytes(EncodeMessage(GuestHello{QStringLiteral("Tidig")})); };
    pair.host.connectedAsHost();
    QCOMPARE(pair.hostView.outbox, (QList<QByteArray>{QByteArray("41"), QByteArray("1V\xe4rd")}));
    QCOMPARE(pair.host.state().opponentName, QStringLiteral("Tidig"));
    QVERIFY(pair.host.state().myTurn);
}

QTEST_GUILESS_MAIN(GameStartTest)
#include "game_start_test.moc"
