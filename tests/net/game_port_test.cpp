// SPDX-License-Identifier: GPL-3.0-or-later
// Two windows on the game's own port, as the program makes them: the first
// listens on 15233, the second's listen fails and it connects to the first.

#include "net_fixture.h"
#include "support/window_probe.h"

#include <QRegularExpression>
#include <QTcpServer>

using namespace nettest;

// Plays the opening of one game between two windows in one process: connect, a stone each way, a
// chat line. Each action on one window is awaited on the other, since the bytes cross a real
// socket and need the event loop.
class GamePortTest : public QObject {
    Q_OBJECT
private slots:
    void twoCopiesPlayOnTheGamePort();
};

void GamePortTest::twoCopiesPlayOnTheGamePort()
{
    {
        QTcpServer probe;
        // The probe closes at the end of this block, which frees the port for the first window.
        QVERIFY2(probe.listen(QHostAddress::Any, GamePort), "another program holds port 15233");
    }
    // With false the connecting side begins, so the second window places the first stone below.
    Player first(GamePort, drawHostStarts(false));
    NET_CHECK(first.show());
    Player second(GamePort);
    NET_CHECK(second.show());
    QCOMPARE(first->windowTitle(), QStringLiteral("Plintra"));
    QVERIFY(QRegularExpression(QStringLiteral("^Err \\d\\d:\\d\\d:\\d\\d$")).match(second->windowTitle()).hasMatch());
    // Names are set before connecting because the hellos carry them.
    WindowProbe(*first).stateForSetUp().playerName = QStringLiteral("Första");
    WindowProbe(*second).stateForSetUp().playerName = QStringLiteral("Andra");

    NET_CHECK(answerConnectBox(*second, QStringLiteral("127.0.0.1")));
    // The host sends who starts, so once the guest shows it, plain compares suffice for the host.
    QTRY_COMPARE(status(*second), QStringLiteral("Du börjar!"));
    QCOMPARE(status(*first), QStringLiteral("Spelet har börjat - väntar på att det ska bli din tur"));
    QVERIFY(WindowProbe(*first).state().isHost);

    clickCell(*second, 15, 16);
    QTRY_COMPARE(WindowProbe(*first).state().board(15, 16), OpponentStone);
    QCOMPARE(status(*first), QStringLiteral("Din tur att lägga"));
    clickCell(*first, 16, 16);
    QTRY_COMPARE(WindowProbe(*second).state().board(16, 16), OpponentStone);
    QCOMPARE(status(*first), QStringLiteral("Väntar på att Andra ska lägga"));

    typeLine(*first, QStringLiteral("hallå"));
    QTRY_COMPARE(lastLogLine(*second), QStringLiteral("Första> hallå"));
}

QTEST_MAIN(GamePortTest)
#include "game_port_test.moc"
