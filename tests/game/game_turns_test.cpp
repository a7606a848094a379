// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games between two games back to back: turns, a win and a loss, the
// host's restart after the winning line's ticks, and the first move passing
// to the other side each game.
#include "game_pair.h"

#include <QTest>

namespace {

// A row of five from (x, y) to the right for the side that starts, the other
// side's stones a row below, one fewer: the starting side wins on its fifth.
void playToWin(GamePair& pair, Game& first, int x, int y)
{
    Game& second = pair.other(first);
    for (int i = 0; i < 5; ++i) {
        QVERIFY(first.state().myTurn);
        pair.play(first, x + i, y);
        if (i < 4) {
            QVERIFY(second.state().myTurn);
            pair.play(second, x + i, y + 1);
        }
    }
}

// Ticks of the winning line on both sides, and the other side's reading of what they sent.
void tick(GamePair& pair, int ticks)
{
    for (int i = 0; i < ticks; ++i) {
        pair.host.blinkTick();
        pair.guest.blinkTick();
        pair.deliver();
    }
}

WinLine rowOfFive(int x, int y)
{
    WinLine line;
    for (int i = 0; i < 5; ++i)
        line[std::size_t(i)] = Cell{std::uint8_t(x + i), std::uint8_t(y)};
    return line;
}

} // namespace

class GameTurnsTest : public QObject {
    Q_OBJECT
private slots:
    void aMoveCrossesTheWire();
    void clickThatIsNoMove_data();
    void clickThatIsNoMove();
    void winAndLoss_data();
    void winAndLoss();
    void restartAfterNineTicks();
    void firstMoveAlternates_data();
    void firstMoveAlternates();
};

// The mover sends the cell before it draws its stone; the partner draws it,
// takes the turn and keeps it as the last move.
void GameTurnsTest::aMoveCrossesTheWire()
{
    GamePair pair(0.75);
    pair.connect();
    pair.forget();
    pair.play(pair.host, 7, 30);

    const QStringList host{
        QStringLiteral("send 5%07%1E"),
        QStringLiteral("draw 7 30 1"),
        QStringLiteral("refresh"),
        QStringLiteral("status Väntar på att Gäst ska lägga"),
    };
    QCOMPARE(pair.hostView.events, host);
    const QStringList guest{
        QStringLiteral("draw 7 30 2"),
        QStringLiteral("refresh"),
        QStringLiteral("partner 7 30"),
        QStringLiteral("status Din tur att lägga"),
    };
    QCOMPARE(pair.guestView.events, guest);
    QCOMPARE(pair.host.state().board(7, 30), OwnStone);
    QCOMPARE(pair.guest.state().board(7, 30), OpponentStone);
    QVERIFY(!pair.host.state().myTurn);
    QVERIFY(pair.guest.state().myTurn);
    for (Game* side : {&pair.host, &pair.guest}) {
        QCOMPARE(side->state().lastMove.x, 7);
        QCOMPARE(side->state().lastMove.y, 30);
        QCOMPARE(side->state().highlightTicks, 0);
    }
    QCOMPARE(pair.host.state().lastMoveValue, OwnStone);
    QCOMPARE(pair.guest.state().lastMoveValue, OpponentStone);
}

// A click out of turn, on a taken cell or off the board sends and changes nothing.
void GameTurnsTest::clickThatIsNoMove_data()
{
    QTest::addColumn<bool>("byHost");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("out of turn") << false << 3 << 3;
    QTest::newRow("own stone's cell") << true << 1 << 1;
    QTest::newRow("partner's stone's cell") << true << 2 << 2;
    QTest::newRow("a column past the board") << true << 32 << 0;
    QTest::newRow("a row past the board") << true << 0 << 32;
    QTest::newRow("far past the board") << true << 255 << 255;
}

void GameTurnsTest::clickThatIsNoMove()
{
    QFETCH(bool, byHost);
    QFETCH(int, x);
    QFETCH(int, y);
    GamePair pair(0.75);
    pair.connect();
    pair.play(pair.host, 1, 1);
    pair.play(pair.guest, 2, 2);
    pair.forget();
    const GameState hostBefore = pair.host.state();
    const GameState guestBefore = pair.guest.state();

    pair.play(byHost ? pair.host : pair.guest, x, y);
    QVERIFY(pair.hostView.events.isEmpty());
    QVERIFY(pair.guestView.events.isEmpty());
    QVERIFY(pair.host.state().board.cells == hostBefore.board.cells);
    QVERIFY(pair.guest.state().board.cells == guestBefore.board.cells);
    QCOMPARE(pair.host.state().myTurn, hostBefore.myTurn);
    QCOMPARE(pair.guest.state().myTurn, guestBefore.myTurn);
}

// Five in a row wins on the mover's side and loses on the other; both flash
// the line, and neither may move on.
void GameTurnsTest::winAndLoss_data()
{
    QTest::addColumn<double>("draw");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("the host wins in the top left") << 0.75 << 0 << 0;
    QTest::newRow("the guest wins in the bottom right") << 0.25 << 27 << 30;
    QTest::newRow("the host wins mid-board") << 0.5 << 13 << 17;
}

void GameTurnsTest::winAndLoss()
{
    QFETCH(double, draw);
    QFETCH(int, x);
    QFETCH(int, y);
    GamePair pair(draw);
    pair.connect();
    Game& winner = draw >= 0.5 ? pair.host : pair.guest;
    Game& loser = pair.other(winner);
    playToWin(pair, winner, x, y);

    QCOMPARE(pair.viewOf(winner).status, QStringLiteral("Du har vunnit!"));
    QCOMPARE(pair.viewOf(loser).status, QStringLiteral("Du har förlorat!"));
    for (Game* side : {&winner, &loser}) {
        QVERIFY(pair.viewOf(*side).blinking);
        QVERIFY(!side->state().myTurn);
        QVERIFY(side->state().winLine == rowOfFive(x, y));
    }
    QCOMPARE(winner.state().winValue, OwnStone);
    QCOMPARE(loser.state().winValue, OpponentStone);
    // The losing stone is not the last move: the one before it stays so.
    QCOMPARE(loser.state().lastMoveValue, OwnStone);
    QCOMPARE(int(loser.state().lastMove.x), x + 3);
    QCOMPARE(int(loser.state().lastMove.y), y + 1);

    pair.forget();
    pair.play(winner, 0, 20);
    pair.play(loser, 0, 21);
    QVERIFY(pair.hostView.events.isEmpty());
    QVERIFY(pair.guestView.events.isEmpty());
}

// Only the host counts the ticks: the ninth sends the restart request, the
// guest clears and answers, and the host starts the next game by itself.
// The line is drawn away and back on alternate ticks.
void GameTurnsTest::restartAfterNineTicks()
{
    GamePair pair(0.75);
    pair.connect();
    playToWin(pair, pair.host, 4, 4);
    pair.forget();

    tick(pair, 1);
    QStringList away;
    for (int i = 0; i < 5; ++i)
        away << QStringLiteral("draw %1 4 0").arg(4 + i);
    away << QStringLiteral("refresh");
    QCOMPARE(pair.hostView.events, away);
    pair.forget();
    tick(pair, 1);
    QCOMPARE(pair.hostView.events.first(), QStringLiteral("draw 4 4 1"));
    QCOMPARE(pair.guestView.events.first(), QStringLiteral("draw 4 4 2"));

    tick(pair, 6);
    QVERIFY(pair.hostView.blinking);
    QVERIFY(pair.host.state().winLineHidden == false);
    QCOMPARE(pair.host.state().restartTicks, 8);
    QCOMPARE(pair.guest.state().restartTicks, 0);
    pair.forget();

    tick(pair, 1);
    QCOMPARE(pair.host.state().restartTicks, 0);
    QVERIFY(!pair.hostView.blinking);
    QVERIFY(!pair.guestView.blinking);
    QVERIFY(pair.host.state().board.cells == Board{}.cells);
    QVERIFY(pair.guest.state().board.cells == Board{}.cells);
    QVERIFY(pair.hostView.picture.cells == Board{}.cells);
    QVERIFY(pair.hostView.events.contains(QStringLiteral("send 6")));
    // The guest clears its board as soon as the request comes, before it answers.
    const qsizetype answer = pair.guestView.events.indexOf(QStringLiteral("send 7"));
    QVERIFY(answer >= 2);
    QCOMPARE(pair.guestView.events.mid(answer - 2, 2), (QStringList{QStringLiteral("intro off"), QStringLiteral("clear")}));
    QCOMPARE(int(pair.host.state().hostStarts), 0);
    QVERIFY(!pair.host.state().myTurn);
    QVERIFY(pair.guest.state().myTurn);
    QCOMPARE(pair.guestView.status, QStringLiteral("Du börjar!"));
}

// Game after game, the first move passes to the other side.
void GameTurnsTest::firstMoveAlternates_data()
{
    QTest::addColumn<double>("draw");
    QTest::addColumn<int>("games");
    QTest::newRow("the host first, three games") << 0.75 << 3;
    QTest::newRow("the guest first, four games") << 0.0 << 4;
}

void GameTurnsTest::firstMoveAlternates()
{
    QFETCH(double, draw);
    QFETCH(int, games);
    GamePair pair(draw);
    pair.connect();
    bool hostFirst = draw >= 0.5;
    for (int game = 0; game < games; ++game) {
        QCOMPARE(pair.host.state().myTurn, hostFirst);
        QCOMPARE(pair.guest.state().myTurn, !hostFirst);
        QCOMPARE(int(pair.guest.state().hostStarts), int(hostFirst));
        // The winner alternates too: whoever starts wins here.
        playToWin(pair, hostFirst ? pair.host : pair.guest, 2 * game, 10);
        tick(pair, 9);
        hostFirst = !hostFirst;
    }
}

QTEST_GUILESS_MAIN(GameTurnsTest)
#include "game_turns_test.moc"
