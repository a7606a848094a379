// SPDX-License-Identifier: GPL-3.0-or-later
// What a partner sends that the game takes as it comes: a stone on any cell,
// in turn or not; and what it sends that cannot be applied, which changes nothing.
#include "game_pair.h"

#include <QTest>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int value : values)
        out.append(char(value));
    return out;
}

// A game in play: the host has moved at (1, 1) and the guest at (2, 2).
void setUpGame(GamePair& pair)
{
    pair.connect();
    pair.play(pair.host, 1, 1);
    pair.play(pair.guest, 2, 2);
    pair.forget();
}

} // namespace

class GamePartnerTest : public QObject {
    Q_OBJECT
private slots:
    void partnerStoneReplacesTheCell_data();
    void partnerStoneReplacesTheCell();
    void unreadableChangesNothing_data();
    void unreadableChangesNothing();
};

// There is no referee: the partner's stone replaces whatever the cell held,
// and the turn comes here even when it already was.
void GamePartnerTest::partnerStoneReplacesTheCell_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<CellValue>("held");
    QTest::newRow("an empty cell") << 20 << 5 << EmptyCell;
    QTest::newRow("own stone") << 1 << 1 << OwnStone;
    QTest::newRow("the partner's own stone again") << 2 << 2 << OpponentStone;
    QTest::newRow("an intro frame's value") << 31 << 31 << CellValue(9);
}

void GamePartnerTest::partnerStoneReplacesTheCell()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(CellValue, held);
    GamePair pair(0.75);
    setUpGame(pair);
    GameProbe::stateForSetUp(pair.host).board(x, y) = held;
    QVERIFY(pair.host.state().myTurn);

    pair.host.receiveBytes(EncodeMessage(Move{std::uint8_t(x), std::uint8_t(y)}));
    QCOMPARE(pair.host.state().board(x, y), OpponentStone);
    QCOMPARE(pair.hostView.picture(x, y), OpponentStone);
    QVERIFY(pair.host.state().myTurn);
    QCOMPARE(pair.hostView.status, QStringLiteral("Din tur att lägga"));
    QCOMPARE(int(pair.host.state().lastMove.x), x);
    QCOMPARE(int(pair.host.state().lastMove.y), y);
    QCOMPARE(pair.host.state().lastMoveValue, OpponentStone);
}

// Bytes that make no message, or a message that cannot be applied, leave the
// game as it was and ask nothing of its view; a good move after them counts.
void GamePartnerTest::unreadableChangesNothing_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::newRow("type digit 0") << QByteArray("0hej");
    QTest::newRow("type digit 8") << QByteArray("86");
    QTest::newRow("type digit 9 before a move") << QByteArray("9") + bytes({'5', 3, 3});
    QTest::newRow("a letter") << QByteArray("x");
    QTest::newRow("column 32") << bytes({'5', 32, 1});
    QTest::newRow("row 32") << bytes({'5', 1, 32});
    QTest::newRow("both coordinates 255") << bytes({'5', 0xff, 0xff});
    QTest::newRow("start info with a letter") << QByteArray("4x");
    QTest::newRow("start info past 255") << QByteArray("4256");
    QTest::newRow("start info empty") << QByteArray("4");
    QTest::newRow("control bytes") << bytes({0x00, 0x01, 0x1b, 0x7f});
    QTest::newRow("half a move, never finished") << bytes({'5', 4});
    QTest::newRow("empty read") << QByteArray();
}

void GamePartnerTest::unreadableChangesNothing()
{
    QFETCH(QByteArray, read);
    GamePair pair(0.75);
    setUpGame(pair);
    const GameState before = pair.host.state();

    pair.host.receiveBytes(read);
    QCOMPARE(pair.hostView.events, QStringList());
    const GameState& after = pair.host.state();
    QVERIFY(after.board.cells == before.board.cells);
    QCOMPARE(after.myTurn, before.myTurn);
    QCOMPARE(after.hostStarts, before.hostStarts);
    QCOMPARE(after.opponentName, before.opponentName);
    QCOMPARE(after.connected, before.connected);
    QVERIFY(after.lastMove == before.lastMove);

    // The host plays on as if nothing had come.
    pair.host.cellClicked(6, 6);
    pair.deliver();
    QCOMPARE(pair.guest.state().board(6, 6), OpponentStone);
    QVERIFY(pair.guest.state().myTurn);
}

QTEST_GUILESS_MAIN(GamePartnerTest)
#include "game_partner_test.moc"
