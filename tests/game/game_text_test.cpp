// SPDX-License-Identifier: GPL-3.0-or-later
// Names and lines between two games: a partner's name however many reads it
// takes, chat lines both ways, and the slash commands of the input line.
#include "game_pair.h"

#include <QTest>

class GameTextTest : public QObject {
    Q_OBJECT
private slots:
    void nameAcrossReads_data();
    void nameAcrossReads();
    void nameCutAtItsBound();
    void chatLine_data();
    void chatLine();
    void chatWithoutConnection();
    void slashCommand_data();
    void slashCommand();
    void newNameInTheNextHello();
};

// The host's hello cut into reads: the guest's name for its partner comes out
// whole, and so does the host's for the guest, whose hello is cut the same way.
void GameTextTest::nameAcrossReads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qsizetype>("readSize");
    const QString plain = QStringLiteral("Anna-Lena Östlund");
    QTest::newRow("two reads") << plain << qsizetype(9);
    QTest::newRow("a few reads") << plain << qsizetype(4);
    QTest::newRow("two bytes a read") << plain << qsizetype(2);
    QTest::newRow("a long name in reads of a segment") << QString(3000, u'å') << qsizetype(1460);
}

void GameTextTest::nameAcrossReads()
{
    QFETCH(QString, name);
    QFETCH(qsizetype, readSize);
    GamePair pair(0.75, name, name + QStringLiteral(" II"));
    pair.guest.connecting();
    pair.guest.connectedAsGuest();
    pair.host.connectedAsHost();
    pair.deliver(Reads{Reads::Sized, readSize});
    QCOMPARE(pair.guest.state().opponentName, name);
    QCOMPARE(pair.host.state().opponentName, name + QStringLiteral(" II"));
    QCOMPARE(pair.guestView.status, QStringLiteral("Väntar på att ") + name + QStringLiteral(" ska lägga"));
}

// A name goes on over reads only up to a bound, however much the partner sends.
void GameTextTest::nameCutAtItsBound()
{
    GamePair pair(0.75, QString(5000, u'x'));
    pair.connect(Reads{Reads::Sized, 1000});
    const QString name = pair.guest.state().opponentName;
    QCOMPARE(name.size(), 4096);
    QVERIFY(name.startsWith(QString(4000, u'x')));
    QVERIFY(name.endsWith(QChar(0x2026)));
}

// A line typed goes to the partner as "name> line" and into both logs, as
// sent and as read; what the partner could not show is made visible.
void GameTextTest::chatLine_data()
{
    QTest::addColumn<bool>("byHost");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("partnerLogs");
    QTest::newRow("from the host") << true << QStringLiteral("hej") << QStringLiteral("Värd> hej")
                                   << QStringLiteral("Värd> hej");
    QTest::newRow("from the guest, Swedish letters")
        << false << QStringLiteral("åäö ÅÄÖ") << QStringLiteral("Gäst> åäö ÅÄÖ") << QStringLiteral("Gäst> åäö ÅÄÖ");
    QTest::newRow("two slashes: a line that starts with one")
        << true << QStringLiteral("//namn") << QStringLiteral("Värd> /namn") << QStringLiteral("Värd> /namn");
    QTest::newRow("a digit, as a type digit would be")
        << false << QStringLiteral("5 i rad") << QStringLiteral("Gäst> 5 i rad") << QStringLiteral("Gäst> 5 i rad");
    QTest::newRow("a character the wire cannot carry")
        << true << QStringLiteral("€ och ✓") << QStringLiteral("Värd> € och ✓") << QStringLiteral("Värd> € och ?");
}

void GameTextTest::chatLine()
{
    QFETCH(bool, byHost);
    QFETCH(QString, typed);
    QFETCH(QString, logged);
    QFETCH(QString, partnerLogs);
    GamePair pair(0.75);
    pair.connect();
    Game& from = byHost ? pair.host : pair.guest;
    const GameState before = pair.other(from).state();
    from.lineTyped(typed);
    pair.deliver();
    QCOMPARE(pair.viewOf(from).log, QStringList{logged});
    QCOMPARE(pair.viewOf(pair.other(from)).log, QStringList{partnerLogs});
    // A chat line is no move, whatever its text.
    QVERIFY(pair.other(from).state().board.cells == before.board.cells);
    QCOMPARE(pair.other(from).state().myTurn, before.myTurn);
}

// Without a connection a chat line goes nowhere and is not logged.
void GameTextTest::chatWithoutConnection()
{
    GamePair pair;
    pair.host.lineTyped(QStringLiteral("hallå?"));
    QVERIFY(pair.hostView.events.isEmpty());
}

// The slash commands: the name shown or set (and saved, and announced), the
// last stone's flash (only while connected), and a command unknown.
void GameTextTest::slashCommand_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("name");
    const QStringList none;
    QTest::newRow("name shown") << QStringLiteral("/namn") << false
                                << QStringList{QStringLiteral("log Ditt namn är: Värd")} << QStringLiteral("Värd");
    QTest::newRow("name set") << QStringLiteral("/NAMN Stina Ek") << false
                              << QStringList{QStringLiteral("name Stina Ek"), QStringLiteral("save"),
                                             QStringLiteral("log Ditt namn är nu Stina Ek")}
                              << QStringLiteral("Stina Ek");
    QTest::newRow("name set while connected") << QStringLiteral("/Namn  två blanka") << true
                                              << QStringList{QStringLiteral("name  två blanka"),
                                                             QStringLiteral("save"),
                                                             QStringLiteral("log Ditt namn är nu  två blanka")}
                                              << QStringLiteral(" två blanka");
    for (const char* word : {"/blink", "/SISTA", "/senast"}) {
        QTest::addRow("%s connected", word)
            << QString::fromLatin1(word) << true << QStringList{QStringLiteral("highlight on")}
            << QStringLiteral("Värd");
        QTest::addRow("%s alone", word) << QString::fromLatin1(word) << false << none << QStringLiteral("Värd");
    }
    QTest::newRow("unknown") << QStringLiteral("/hjälp") << true << none << QStringLiteral("Värd");
}

void GameTextTest::slashCommand()
{
    QFETCH(QString, typed);
    QFETCH(bool, connected);
    QFETCH(QStringList, events);
    QFETCH(QString, name);
    GamePair pair(0.75);
    if (connected) {
        pair.connect();
        pair.play(pair.host, 9, 9);
    }
    GameProbe::stateForSetUp(pair.host).highlightTicks = 7;
    pair.forget();
    pair.host.lineTyped(typed);
    QCOMPARE(pair.hostView.events, events);
    QCOMPARE(pair.host.state().playerName, name);
    QCOMPARE(pair.host.state().highlightTicks, events.contains(QStringLiteral("highlight on")) ? 0 : 7);
    // A command never goes to the partner.
    QVERIFY(pair.hostView.outbox.isEmpty());
}

// A name set mid-game is the one the next game's hello carries.
void GameTextTest::newNameInTheNextHello()
{
    GamePair pair(0.75);
    pair.connect();
    pair.host.lineTyped(QStringLiteral("/namn Ny Värd"));
    pair.host.HandleMessage(RestartReady{});
    pair.deliver();
    QCOMPARE(pair.guest.state().opponentName, QStringLiteral("Ny Värd"));
}

QTEST_GUILESS_MAIN(GameTextTest)
#include "game_text_test.moc"
