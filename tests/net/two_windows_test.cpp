// SPDX-License-Identifier: GPL-3.0-or-later
// Two game windows in one process playing over loopback, as two copies on one
// machine do: the host listens on the port, the guest's own listen on the same
// port fails ("Err" caption) and it connects out to it.

#include "net_fixture.h"

#include "settings/settings_file.h"
#include "support/screen_recorder.h"
#include "support/window_probe.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>

#include <memory>
#include <vector>

using namespace nettest;

namespace {

// The text of whichever side opens the game, so despite the name it is also expected on the guest
// when the draw goes the other way.
const QString HostStartsFirst = QStringLiteral("Du börjar!");
const QString HostWaitsForFirst = QStringLiteral("Spelet har börjat - väntar på att det ska bli din tur");
// Shown once a partner's move has arrived. The opening turn has its own text, HostStartsFirst, so
// the two are not interchangeable in a check.
const QString YourTurn = QStringLiteral("Din tur att lägga");
const QString Won = QStringLiteral("Du har vunnit!");
const QString Lost = QStringLiteral("Du har förlorat!");
const QString NotConnected = QStringLiteral("Ej ansluten.");

// The name goes in as it stands: "Anna" gives "Väntar på att Anna ska lägga", and an empty name
// leaves two spaces in a row, which is what the window is expected to show as well.
QString waitingFor(const QString& name)
{
    return QStringLiteral("Väntar på att ") + name + QStringLiteral(" ska lägga");
}

// Anchored at both ends, so the whole caption must be "Err" and a time such as 12:34:56. Only the
// shape is tested, because the time differs from run to run.
const QRegularExpression ErrCaption(QStringLiteral("^Err \\d\\d:\\d\\d:\\d\\d$"));

// The tiles cell (x, y) showed on the screen, from the one at the start, with
// repeats of the same tile merged.
std::vector<std::optional<Tile>> cellChanges(const ScreenRecorder& recorder, Cell cell)
{
    // Pictures are reduced to a sequence of changes because a window may repaint without the cell
    // changing. Tiles seen as Own, Own, Empty, Own become Own, Empty, Own, so the result doesn't
    // depend on how often the window was painted.
    std::vector<std::optional<Tile>> changes;
    for (const QImage& board : recorder.pictures()) {
        const QImage shownCell = board.copy(cell.x * TileSize, cell.y * TileSize, TileSize, TileSize);
        // Stays empty when the cell matches none of the three tiles pixel for pixel. Such a
        // picture gets an entry of its own instead of being skipped, so a wrongly drawn cell makes
        // the comparison with an expected sequence fail.
        std::optional<Tile> tile;
        for (const Tile candidate : {Tile::Empty, Tile::Own, Tile::Opponent})
            if (shownCell == makeTileImage(candidate))
                tile = candidate;
        if (changes.empty() || changes.back() != tile)
            changes.push_back(tile);
    }
    return changes;
}

} // namespace

// Plays whole games between two windows by clicking and typing in one and waiting for the effect
// in the other. Each test either builds host and guest with makePair() and connectPair() or makes
// a single local Player. What a window does to itself is checked at once with QCOMPARE, while what
// has to cross the socket is waited for with QTRY_COMPARE, which keeps the event loop running. A
// failed check returns only from the function it stands in, so one inside a helper does not by
// itself end the test.
class TwoWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void drawDecidesWhoStarts_data();
    void drawDecidesWhoStarts();
    void connectsByNameOrAddress_data();
    void connectsByNameOrAddress();
    void movesBothWays();
    void winAndLossFlashTheSameLine();
    void firstMoveAlternatesOverThreeGames();
    void chatBothWays();
    void nameCommand_data();
    void nameCommand();
    void highlightCommands_data();
    void highlightCommands();
    void highlightFlashesLastStone();
    void partnerCloses_data();
    void partnerCloses();
    void disconnectItem_data();
    void disconnectItem();
    void disconnectWhileListening();
    void connectToNothing();
    void portTaken();
    void connectBoxCancelled_data();
    void connectBoxCancelled();

private:
    // A host listening on a fresh port and a guest made on the same port.
    void makePair(std::function<double()> draw = drawHostStarts(true));
    // Connects the guest and waits until both know the start of the game.
    void connectPair(bool throughBox = false);
    // The side to move clicks (x, y); waits until the other side has the stone.
    void move(Player& mover, Player& other, int x, int y);
    // Plays until `winner` has five in a row on `row`.
    void playToWin(Player& winner, Player& loser, int row);

    // Tests and data rows take their ports from here through next(), so a pair never meets a
    // listener left over from the row before.
    PortBlock ports{TestPorts::NetTwoWindows};
    // Null until makePair() runs, and still null in the tests that use a local Player. One star
    // gives the Player with its settings file and intro counters, two give the game window, and
    // (*host)-> calls the window's methods.
    std::unique_ptr<Player> host;
    std::unique_ptr<Player> guest;

private slots:
    // Qt Test finds this slot by its name and runs it after each test function and each data row,
    // also after a failed one. Null pointers are fine here, so tests without a pair need nothing
    // special.
    void cleanup()
    {
        // The guest goes first, so its connection ends while the host still exists. Both are gone
        // before the next makePair(), which matters because assigning a new Player builds it
        // before the old one is destroyed.
        guest.reset();
        host.reset();
    }
};

// The draw is handed to the host alone, since the host decides who starts: 0.75 lets the host
// begin and 0.25 the guest. It may be called after this function has returned, so what it captures
// must live on, as the shared counters in the tests do.
void TwoWindowsTest::makePair(std::function<double()> draw)
{
    const quint16 port = ports.next();
    // The host must come before the guest, here and in the show() calls below: the first to listen
    // gets the port, and the tests rely on the guest being the one that fails.
    host = std::make_unique<Player>(port, std::move(draw));
    guest = std::make_unique<Player>(port);
    NET_CHECK(host->show());
    NET_CHECK(guest->show());
    // Names are set before any connection is made, because they are exchanged when the two sides
    // connect. A test that wants other names overwrites these between makePair() and
    // connectPair().
    WindowProbe(**host).stateForSetUp().playerName = QStringLiteral("Anna");
    WindowProbe(**guest).stateForSetUp().playerName = QStringLiteral("Bertil");
}

// Both ways start the same connection. The box also exercises the dialog and the saving of the
// address, while the direct way puts the address into the window's state and skips the dialog.
void TwoWindowsTest::connectPair(bool throughBox)
{
    if (throughBox) {
        NET_CHECK(answerConnectBox(**guest, QStringLiteral("127.0.0.1")));
    } else {
        WindowProbe(**guest).windowStateForSetUp().peerAddress = QStringLiteral("127.0.0.1");
        (*guest)->ConnectToPeer();
    }
    QTRY_VERIFY(WindowProbe(**host).state().connected && WindowProbe(**guest).state().connected);
    // The expected text is taken from the host's state, not from the draw the test passed in, so
    // the function also serves for reconnecting. With hostStarts at 1 and a host named Anna the
    // guest waits for Anna; with 0 it is told to begin.
    const QString guestSees = WindowProbe(**host).state().hostStarts == 1 ? waitingFor(WindowProbe(**host).state().playerName) : HostStartsFirst;
    // Being connected is not enough: the guest learns who starts from a message that comes
    // afterwards. Returning before this text is up would let the first click arrive too early.
    QTRY_COMPARE(status(**guest), guestSees);
}

// Must be called for the side whose turn it is, on an empty cell. The winning stone may be placed
// with it too, since only the stone is checked and not whose turn follows.
void TwoWindowsTest::move(Player& mover, Player& other, int x, int y)
{
    QVERIFY(WindowProbe(*mover).state().myTurn);
    clickCell(*mover, x, y);
    // The mover's board is checked without waiting because a click places the stone at once. The
    // other board gets it over the socket, hence the wait there, and it holds the same cell with
    // the opposite value.
    QCOMPARE(WindowProbe(*mover).state().board(x, y), OwnStone);
    QVERIFY(shows(*mover, x, y, Tile::Own));
    QTRY_COMPARE(WindowProbe(*other).state().board(x, y), OpponentStone);
    QVERIFY(shows(*other, x, y, Tile::Opponent));
}

// Needs the cells used on `row` and `row + 2` to be empty, so it is called on a fresh board. The
// winner fills x = 10 to 14 on `row`; the loser answers at x = 10, 12, 14 and 16 two rows down,
// where the gaps keep it from ever getting five in a row.
void TwoWindowsTest::playToWin(Player& winner, Player& loser, int row)
{
    // When the loser has the first move it spends it far to the left, at x = 1, where it joins
    // none of its later stones. After that the turns fall the same way in both cases.
    if (WindowProbe(*loser).state().myTurn)
        NET_CHECK(move(loser, winner, 1, row + 2));
    for (int x = 0; x < 5; ++x) {
        NET_CHECK(move(winner, loser, 10 + x, row));
        // The fifth stone ends the game, so there is no answer to it. The loser's last stone is
        // therefore the one for x = 3, at 10 + 2 * 3 = 16.
        if (x < 4)
            NET_CHECK(move(loser, winner, 10 + 2 * x, row + 2));
    }
    QCOMPARE(status(*winner), Won);
    QTRY_COMPARE(status(*loser), Lost);
}

void TwoWindowsTest::drawDecidesWhoStarts_data()
{
    QTest::addColumn<bool>("hostStarts");
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("guestName");

    QTest::newRow("host moves first") << true << "Anna" << "Bertil";
    QTest::newRow("guest moves first") << false << "Anna" << "Bertil";
    // The guest waits for a host with an empty name here, so its first status holds two spaces in
    // a row.
    QTest::newRow("host without a name") << true << "" << "Bertil";
    QTest::newRow("guest without a name") << false << "Anna" << "";
    QTest::newRow("names with å ä ö") << true << "Åsa Öberg" << "Pär Ängel";
}

void TwoWindowsTest::drawDecidesWhoStarts()
{
    QFETCH(bool, hostStarts);
    QFETCH(QString, hostName);
    QFETCH(QString, guestName);

    // The counter is shared between this function and the draw kept by the host, so it stays valid
    // for both. It shows later that the host drew once and that the guest took over the result
    // without a draw of its own.
    auto draws = std::make_shared<int>(0);
    NET_CHECK(makePair([draws, hostStarts] {
        ++*draws;
        return hostStarts ? 0.75 : 0.25;
    }));
    WindowProbe(**host).stateForSetUp().playerName = hostName;
    WindowProbe(**guest).stateForSetUp().playerName = guestName;
    QCOMPARE((*host)->windowTitle(), QStringLiteral("Plintra"));
    QVERIFY2(ErrCaption.match((*guest)->windowTitle()).hasMatch(), qPrintable((*guest)->windowTitle()));

    NET_CHECK(connectPair(true));
    QCOMPARE(*draws, 1);
    QVERIFY(WindowProbe(**host).state().isHost);
    QVERIFY(!WindowProbe(**guest).state().isHost);
    // The guest can know this only from the host's message, so equal values show that the outcome
    // of the draw crossed the connection.
    QCOMPARE(WindowProbe(**guest).state().hostStarts, WindowProbe(**host).state().hostStarts);
    QCOMPARE(int(WindowProbe(**host).state().hostStarts), hostStarts ? 1 : 0);
    QCOMPARE(WindowProbe(**host).state().opponentName, guestName);
    QCOMPARE(WindowProbe(**guest).state().opponentName, hostName);
    QCOMPARE(status(**host), hostStarts ? HostStartsFirst : HostWaitsForFirst);
    QCOMPARE(status(**guest), hostStarts ? waitingFor(hostName) : HostStartsFirst);
    QCOMPARE(WindowProbe(**host).state().myTurn, hostStarts);
    QCOMPARE(WindowProbe(**guest).state().myTurn, !hostStarts);
    QCOMPARE(lastLogLine(**guest), QStringLiteral("Ansluter: 127.0.0.1..."));
    QCOMPARE(parseSettings(guest->settingsFile()).peerAddress, QStringLiteral("127.0.0.1"));

    // The first move names the other side in the mover's waiting text.
    Player& first = hostStarts ? *host : *guest;
    // References to the two players by turn order, so the rest of the test reads the same for both
    // outcomes of the draw.
    Player& second = hostStarts ? *guest : *host;
    NET_CHECK(move(first, second, 16, 16));
    QCOMPARE(status(*first), waitingFor(WindowProbe(*second).state().playerName));
    QTRY_COMPARE(status(*second), YourTurn);
    if (WindowProbe(*second).state().playerName.isEmpty())
        QCOMPARE(status(*first), QStringLiteral("Väntar på att  ska lägga"));
}

void TwoWindowsTest::connectsByNameOrAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("IPv4") << "127.0.0.1";
    QTest::newRow("IPv6") << "::1";
    QTest::newRow("host name") << "localhost";
}

// The host listens on IPv4 and IPv6 alike; the guest reaches it by any of them.
void TwoWindowsTest::connectsByNameOrAddress()
{
    QFETCH(QString, address);
    NET_CHECK(makePair());
    WindowProbe(**guest).windowStateForSetUp().peerAddress = address;
    (*guest)->ConnectToPeer();
    // Waits here and not in connectPair(), which would overwrite the address with 127.0.0.1.
    QTRY_VERIFY(WindowProbe(**host).state().connected && WindowProbe(**guest).state().connected);
    QTRY_COMPARE(status(**guest), waitingFor(WindowProbe(**host).state().playerName));
    QCOMPARE(WindowProbe(**host).state().opponentName, WindowProbe(**guest).state().playerName);
}

void TwoWindowsTest::movesBothWays()
{
    NET_CHECK(makePair());
    NET_CHECK(connectPair());

    // The two coordinates differ widely, so a swap of x and y on the way to the partner would put
    // the stone on another cell and fail the check. The corner (31, 0) below does the same for the
    // edges.
    NET_CHECK(move(*host, *guest, 3, 17));
    QVERIFY(!WindowProbe(**host).state().myTurn);
    QCOMPARE(status(**host), waitingFor(QStringLiteral("Bertil")));
    QTRY_COMPARE(status(**guest), YourTurn);
    QVERIFY(WindowProbe(**guest).state().myTurn);
    QCOMPARE(WindowProbe(**host).state().lastMove, (Cell{3, 17}));
    QCOMPARE(WindowProbe(**host).state().lastMoveValue, OwnStone);
    QCOMPARE(WindowProbe(**guest).state().lastMove, (Cell{3, 17}));
    QCOMPARE(WindowProbe(**guest).state().lastMoveValue, OpponentStone);

    // Corners and edges reach the partner unchanged.
    NET_CHECK(move(*guest, *host, 0, 0));
    NET_CHECK(move(*host, *guest, 31, 31));
    NET_CHECK(move(*guest, *host, 31, 0));

    // Clicks that are not a move: out of turn, on a stone, other buttons.
    clickCell(**guest, 5, 5);
    // The host has the turn after the guest's stone at (31, 0), so this click must leave the cell
    // empty. No wait is needed, as a valid click would have placed the stone at once.
    QCOMPARE(WindowProbe(**guest).state().board(5, 5), EmptyCell);
    clickCell(**host, 31, 0);
    clickCell(**host, 3, 17);
    clickCell(**host, 6, 6, Qt::RightButton);
    clickCell(**host, 6, 6, Qt::MiddleButton);
    // Had one of the four clicks counted as a move, the turn would have passed to the guest.
    // Checking the turn thus covers them together, including the one on the host's own stone at
    // (3, 17).
    QVERIFY(WindowProbe(**host).state().myTurn);
    QCOMPARE(WindowProbe(**host).state().board(31, 0), OpponentStone);
    QCOMPARE(WindowProbe(**host).state().board(6, 6), EmptyCell);

    // The partner's move brings a minimised window back.
    (*guest)->showMinimized();
    QTRY_VERIFY((*guest)->isMinimized());
    NET_CHECK(move(*host, *guest, 6, 6));
    QTRY_VERIFY(!(*guest)->isMinimized());

    // Every stone stands the same on both boards, each from its own side.
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y) {
            const CellValue own = WindowProbe(**host).state().board(x, y);
            // Own and opponent swap between the two boards and empty stays empty. Going through
            // all the cells also catches a stray stone that one of the ignored clicks might have
            // sent to the partner.
            const CellValue mirrored = own == OwnStone ? OpponentStone : own == OpponentStone ? OwnStone : EmptyCell;
            QCOMPARE(WindowProbe(**guest).state().board(x, y), mirrored);
        }
}

void TwoWindowsTest::winAndLossFlashTheSameLine()
{
    NET_CHECK(makePair());
    NET_CHECK(connectPair());
    NET_CHECK(playToWin(*host, *guest, 8));

    // The cells run from left to right, and both sides must hold them in this same order, though
    // each side sees the stones with a different owner.
    const WinLine expected{{{10, 8}, {11, 8}, {12, 8}, {13, 8}, {14, 8}}};
    QCOMPARE(WindowProbe(**host).state().winLine, expected);
    QCOMPARE(WindowProbe(**guest).state().winLine, expected);
    QCOMPARE(WindowProbe(**host).state().winValue, OwnStone);
    QCOMPARE(WindowProbe(**guest).state().winValue, OpponentStone);
    QVERIFY(!WindowProbe(**host).state().myTurn);
    QVERIFY(!WindowProbe(**guest).state().myTurn);
    // The winner's last stone is the winning one; the loser keeps its own.
    QCOMPARE(WindowProbe(**host).state().lastMove, (Cell{14, 8}));
    // With row 8 the loser's last answer was at x = 10 + 2 * 3 = 16 on row 10. The winning stone
    // reaches its board and win line without replacing this last move.
    QCOMPARE(WindowProbe(**guest).state().lastMove, (Cell{16, 10}));
    QCOMPARE(WindowProbe(**guest).state().lastMoveValue, OwnStone);

    // True only when all five cells show the tile at the same moment, so a line that is half blank
    // doesn't pass. The waits below call it repeatedly until each side has been seen both blank
    // and with its stones.
    auto lineShows = [&](Player& side, Tile tile) {
        for (const Cell& cell : expected)
            if (!shows(*side, cell.x, cell.y, tile))
                return false;
        return true;
    };
    QVERIFY(WindowProbe(**host).tmrBlink()->isActive());
    QVERIFY(WindowProbe(**guest).tmrBlink()->isActive());
    QTRY_VERIFY(lineShows(*host, Tile::Empty));
    QTRY_VERIFY(lineShows(*host, Tile::Own));
    QTRY_VERIFY(lineShows(*guest, Tile::Empty));
    QTRY_VERIFY(lineShows(*guest, Tile::Opponent));
    // The flash draws the line only: the board and the other stones stay.
    QVERIFY(shows(**host, 10, 10, Tile::Opponent));
    QCOMPARE(WindowProbe(**guest).state().board(12, 8), OpponentStone);

    // A finished game takes no clicks.
    clickCell(**host, 20, 20);
    clickCell(**guest, 20, 21);
    QCOMPARE(WindowProbe(**host).state().board(20, 20), EmptyCell);
    QCOMPARE(WindowProbe(**guest).state().board(20, 21), EmptyCell);
}

void TwoWindowsTest::firstMoveAlternatesOverThreeGames()
{
    // Counts draws over all three games. The final check for 1 shows that the later games swap the
    // first move instead of drawing again.
    auto draws = std::make_shared<int>(0);
    NET_CHECK(makePair([draws] {
        ++*draws;
        return 0.75;
    }));
    NET_CHECK(connectPair());
    QSignalSpy hostTicks(WindowProbe(**host).tmrBlink(), &QTimer::timeout);
    QSignalSpy guestTicks(WindowProbe(**guest).tmrBlink(), &QTimer::timeout);
    // Kept through two games to compare how each blink begins. Its list is emptied between them so
    // that the second comparison holds only the second blink's ticks.
    BlinkRecorder hostLine(**host);

    // Game 1: the host moves first and wins.
    QCOMPARE(status(**host), HostStartsFirst);
    NET_CHECK(playToWin(*host, *guest, 4));
    hostTicks.clear();
    // The host asks for the next game at its ninth tick; the guest clears
    // and answers, and the host stops flashing then.
    QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe(**host).tmrBlink()->isActive(), 5000);
    QCOMPARE(hostTicks.count(), 9);
    // The line is blanked at the first tick and shown at the second.
    QCOMPARE(hostLine.ticks, BlinkRecorder::alternating(Tile::Empty, Tile::Own, 9));
    hostLine.ticks.clear();
    QCOMPARE(WindowProbe(**host).state().restartTicks, std::uint8_t(0));
    QCOMPARE(WindowProbe(**guest).state().restartTicks, std::uint8_t(0));

    // Game 2: the guest moves first, and wins.
    QTRY_COMPARE(status(**guest), HostStartsFirst);
    // Checked without waiting: the host stops blinking only on the guest's answer, and by then it
    // has already set up the new game on its own side.
    QCOMPARE(status(**host), HostWaitsForFirst);
    QVERIFY(!WindowProbe(**guest).tmrBlink()->isActive());
    QVERIFY(boardIsEmpty(**host));
    QVERIFY(boardIsEmpty(**guest));
    QCOMPARE(int(WindowProbe(**host).state().hostStarts), 0);
    QCOMPARE(int(WindowProbe(**guest).state().hostStarts), 0);
    // The guest is on turn, so playToWin() needs no extra stone from the host. The host loses this
    // time, which is why its recorded line shows opponent stones.
    NET_CHECK(playToWin(*guest, *host, 20));
    QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe(**host).tmrBlink()->isActive(), 5000);
    // Nine ticks left the line blank: this blink's first tick shows the stones.
    QCOMPARE(hostLine.ticks, BlinkRecorder::alternating(Tile::Opponent, Tile::Empty, 9));

    // Game 3: the host again.
    QTRY_COMPARE(status(**guest), waitingFor(QStringLiteral("Anna")));
    QCOMPARE(status(**host), HostStartsFirst);
    QVERIFY(boardIsEmpty(**host));
    QVERIFY(boardIsEmpty(**guest));
    QVERIFY(WindowProbe(**host).state().myTurn);
    QVERIFY(!WindowProbe(**guest).state().myTurn);
    NET_CHECK(move(*host, *guest, 9, 9));

    QCOMPARE(*draws, 1);
    QCOMPARE(WindowProbe(**guest).state().restartTicks, std::uint8_t(0));
    QVERIFY(guestTicks.count() > 0);
}

void TwoWindowsTest::chatBothWays()
{
    NET_CHECK(makePair());
    WindowProbe(**host).stateForSetUp().playerName = QStringLiteral("Åke");
    NET_CHECK(connectPair());

    typeLine(**guest, QStringLiteral("hej åäö ÅÄÖ"));
    QVERIFY(WindowProbe(**guest).txtInput()->text().isEmpty());
    QCOMPARE(lastLogLine(**guest), QStringLiteral("Bertil> hej åäö ÅÄÖ"));
    QTRY_COMPARE(lastLogLine(**host), QStringLiteral("Bertil> hej åäö ÅÄÖ"));

    // A doubled slash is the way to send a line that begins with one: the first slash is dropped
    // and the rest goes out as chat. The name check below shows that it was not run as a command.
    typeLine(**host, QStringLiteral("//namn är öppet"));
    QCOMPARE(lastLogLine(**host), QStringLiteral("Åke> /namn är öppet"));
    QTRY_COMPARE(lastLogLine(**guest), QStringLiteral("Åke> /namn är öppet"));
    QCOMPARE(WindowProbe(**host).state().playerName, QStringLiteral("Åke"));

    // Only a slash in the very first place makes a command. The blank is kept, so the partner's
    // log has two spaces after the ">".
    typeLine(**host, QStringLiteral(" /namn Kalle"));
    QTRY_COMPARE(lastLogLine(**guest), QStringLiteral("Åke>  /namn Kalle"));

    // A new name shows in the next chat line.
    typeLine(**guest, QStringLiteral("/namn Gösta"));
    typeLine(**guest, QStringLiteral("€ och \U0001F600"));
    QCOMPARE(lastLogLine(**guest), QStringLiteral("Gösta> € och \U0001F600"));
    // The sender's own log keeps the emoji, but the partner gets a question mark for it, and just
    // one although the character takes two UTF-16 units. The euro sign comes through unchanged.
    QTRY_COMPARE(lastLogLine(**host), QStringLiteral("Gösta> € och ?"));

    // With an empty name the line still carries its "> ", so the partner can tell it from a line
    // without a sender.
    WindowProbe(**guest).stateForSetUp().playerName.clear();
    typeLine(**guest, QStringLiteral("utan namn"));
    QTRY_COMPARE(lastLogLine(**host), QStringLiteral("> utan namn"));

    // Enter on an empty line sends nothing.
    const QString hostLog = (*host)->logText();
    QTest::keyClick(WindowProbe(**guest).txtInput(), Qt::Key_Return);
    typeLine(**guest, QStringLiteral("sist"));
    QTRY_COMPARE(lastLogLine(**host), QStringLiteral("> sist"));
    QCOMPARE((*host)->logText(), hostLog + QStringLiteral("\r\n> sist"));

    // Without a connection a chat line is dropped without a word.
    WindowProbe(**guest).mnuDisconnect()->trigger();
    QTRY_VERIFY(!WindowProbe(**host).state().connected);
    // Taken after the disconnect, so that the comparison covers the typed line alone. The input
    // field is still emptied, as it is for a line that was sent.
    const QString guestLog = (*guest)->logText();
    typeLine(**guest, QStringLiteral("ingen hör"));
    QVERIFY(WindowProbe(**guest).txtInput()->text().isEmpty());
    QCOMPARE((*guest)->logText(), guestLog);
}

void TwoWindowsTest::nameCommand_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("logLine");  // empty: nothing is logged
    QTest::addColumn<QString>("name");     // the name afterwards
    QTest::addColumn<bool>("saved");

    QTest::newRow("/namn shows") << "/namn" << "Ditt namn är: Anna" << "Anna" << false;
    QTest::newRow("/namn and a blank shows") << "/namn " << "Ditt namn är: Anna" << "Anna" << false;
    QTest::newRow("/NAMN Kalle Anka") << "/NAMN Kalle Anka" << "Ditt namn är nu Kalle Anka" << "Kalle Anka" << true;
    // One blank ends the command and the rest is the name, so the second blank becomes part of it.
    // A single blank with nothing after it, as in the row above the uppercase one, counts as no
    // name.
    QTest::newRow("/namn and two blanks") << "/namn  Kalle" << "Ditt namn är nu  Kalle" << " Kalle" << true;
    QTest::newRow("/Namn Åsa") << "/Namn Åsa" << "Ditt namn är nu Åsa" << "Åsa" << true;
    QTest::newRow("slash alone") << "/" << "" << "Anna" << false;
    QTest::newRow("/ hej") << "/ hej" << "" << "Anna" << false;
    // Without a blank after the command word this is another, unknown word. It is dropped
    // silently, and neither the log nor the name changes.
    QTest::newRow("/namnKalle") << "/namnKalle" << "" << "Anna" << false;
    QTest::newRow("//namn Kalle, not connected") << "//namn Kalle" << "" << "Anna" << false;
    QTest::newRow("blank first, not connected") << " /namn Kalle" << "" << "Anna" << false;
}

void TwoWindowsTest::nameCommand()
{
    QFETCH(QString, line);
    QFETCH(QString, logLine);
    QFETCH(QString, name);
    QFETCH(bool, saved);

    Player player(ports.next());
    NET_CHECK(player.show());
    WindowProbe(*player).stateForSetUp().playerName = QStringLiteral("Anna");
    // Saved first so that the file has known contents to compare with. A changed name must rewrite
    // the file with this address kept, and a line that changes nothing must leave its bytes alone.
    WindowProbe(*player).windowStateForSetUp().peerAddress = QStringLiteral("10.0.0.7");
    player->SaveSettings();
    const QByteArray fileBefore = player.settingsFile();
    const QString logBefore = player->logText();

    typeLine(*player, line);
    QVERIFY(WindowProbe(*player).txtInput()->text().isEmpty());
    QCOMPARE(WindowProbe(*player).state().playerName, name);
    QCOMPARE(player->logText(), logLine.isEmpty() ? logBefore : logBefore + QStringLiteral("\r\n") + logLine);
    if (saved) {
        QCOMPARE(player.settingsFile(), formatSettings(name, QStringLiteral("10.0.0.7")));
        // Reading the file back matters for the row with two blanks, where the name's leading
        // blank has to survive both writing and parsing.
        QCOMPARE(parseSettings(player.settingsFile()).playerName, name);
    } else {
        QCOMPARE(player.settingsFile(), fileBefore);
    }
}

void TwoWindowsTest::highlightCommands_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("connect");
    QTest::addColumn<bool>("flashes");

    QTest::newRow("/blink") << "/blink" << true << true;
    QTest::newRow("/SISTA") << "/SISTA" << true << true;
    QTest::newRow("/senast") << "/senast" << true << true;
    // Text after a blank is ignored, unlike the extra letter in the next row, which makes it a
    // different word.
    QTest::newRow("/Blink nu") << "/Blink nu" << true << true;
    QTest::newRow("/blinka") << "/blinka" << true << false;
    QTest::newRow("/sista, not connected") << "/sista" << false << false;
    QTest::newRow("/blink, not connected") << "/blink" << false << false;
}

void TwoWindowsTest::highlightCommands()
{
    QFETCH(QString, line);
    QFETCH(bool, connect);
    QFETCH(bool, flashes);

    NET_CHECK(makePair());
    if (connect) {
        NET_CHECK(connectPair());
        NET_CHECK(move(*host, *guest, 7, 7));
    }
    // A value the counter would not have by itself. Starting the flash sets it to 0, so a 5
    // afterwards shows that the command was not carried out, even if the timer alone would not
    // tell.
    WindowProbe(**guest).stateForSetUp().highlightTicks = 5;
    const QString logBefore = (*guest)->logText();
    typeLine(**guest, line);
    QCOMPARE(WindowProbe(**guest).tmrBsenast()->isActive(), flashes);
    QCOMPARE(WindowProbe(**guest).state().highlightTicks, std::uint8_t(flashes ? 0 : 5));
    QCOMPARE((*guest)->logText(), logBefore);
    QVERIFY(!WindowProbe(**host).tmrBsenast()->isActive());
}

void TwoWindowsTest::highlightFlashesLastStone()
{
    NET_CHECK(makePair());
    NET_CHECK(connectPair());
    NET_CHECK(move(*host, *guest, 7, 9));
    NET_CHECK(move(*guest, *host, 8, 9));

    // Each side flashes its own last stone: the partner's on the host, its
    // own on the guest.
    ScreenRecorder hostScreen(**host);
    ScreenRecorder guestScreen(**guest);
    QSignalSpy hostTicks(WindowProbe(**host).tmrBsenast(), &QTimer::timeout);
    typeLine(**host, QStringLiteral("/sista"));
    typeLine(**guest, QStringLiteral("/senast"));
    QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe(**host).tmrBsenast()->isActive() && !WindowProbe(**guest).tmrBsenast()->isActive(), 5000);
    QCOMPARE(hostTicks.count(), 11);

    // Builds stone and empty five times over and a stone at the end: 11 entries with 10 changes
    // between them. The flash thus ends on the visible stone, which the checks of the screen below
    // rely on.
    const auto flashing = [](Tile stone) {
        std::vector<std::optional<Tile>> expected;
        for (int i = 0; i < 5; ++i) {
            expected.push_back(stone);
            expected.push_back(Tile::Empty);
        }
        expected.push_back(stone);
        return expected;
    };
    // The last tick's paint may reach the recorder after the timer stopped.
    QTRY_COMPARE_WITH_TIMEOUT(cellChanges(hostScreen, Cell{8, 9}), flashing(Tile::Opponent), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(cellChanges(guestScreen, Cell{8, 9}), flashing(Tile::Own), 10000);
    QVERIFY(shows(**host, 8, 9, Tile::Opponent));
    QVERIFY(shows(**guest, 8, 9, Tile::Own));
    QCOMPARE(WindowProbe(**host).state().board(8, 9), OpponentStone);
    QCOMPARE(WindowProbe(**host).state().highlightTicks, std::uint8_t(0));
}

void TwoWindowsTest::partnerCloses_data()
{
    QTest::addColumn<bool>("withIntro");

    QTest::newRow("intro file of two frames") << true;
    QTest::newRow("empty intro file") << false;
}

void TwoWindowsTest::partnerCloses()
{
    QFETCH(bool, withIntro);

    NET_CHECK(makePair());
    NET_CHECK(connectPair());
    NET_CHECK(playToWin(*host, *guest, 3));
    QVERIFY(WindowProbe(**host).tmrBlink()->isActive());
    if (withIntro)
        NET_CHECK(host->writeIntro(2));

    // The reset comes first, the intro after it.
    QString logAtIntro;
    QString statusAtIntro;
    // Starts as true so that the check further down can pass only if the callback ran and found
    // the timer stopped.
    bool blinkAtIntro = true;
    // Called for each frame of the intro, so the values left are those of the last frame. It
    // refers to local variables while the host lives on until cleanup(), and so it has to be taken
    // away again before this function ends.
    host->atFrame = [&](MainWindow& window) {
        logAtIntro = lastLogLine(window);
        statusAtIntro = status(window);
        blinkAtIntro = WindowProbe(window).tmrBlink()->isActive();
    };
    const quint16 port = (*host)->options().port;

    // The guest quits: its window, and its socket with it, goes away.
    (*guest)->close();
    // The pointer to the window becomes null when the window is destroyed. From here on `**guest`
    // must not be used until a new Player has been made.
    QTRY_VERIFY(guest->window.isNull());
    QTRY_VERIFY(!WindowProbe(**host).state().connected);
    QCOMPARE(lastLogLine(**host), NotConnected);
    QCOMPARE((*host)->logText().count(NotConnected), 1);
    QVERIFY(status(**host).isEmpty());
    QVERIFY(!WindowProbe(**host).tmrBlink()->isActive());
    QVERIFY(!WindowProbe(**host).state().isHost);
    QTRY_COMPARE(host->introFrames, withIntro ? 2 : 0);
    if (withIntro) {
        QCOMPARE(logAtIntro, NotConnected);
        QVERIFY(statusAtIntro.isEmpty());
        QVERIFY(!blinkAtIntro);
    }
    QVERIFY(boardIsEmpty(**host));
    // The reset clears the board, status and role but leaves the partner's name, which is replaced
    // only when the next partner connects.
    QCOMPARE(WindowProbe(**host).state().opponentName, QStringLiteral("Bertil"));
    host->atFrame = nullptr;

    // Listening again: a new copy's listen fails, and it can connect.
    guest = std::make_unique<Player>(port);
    NET_CHECK(guest->show());
    QVERIFY(ErrCaption.match((*guest)->windowTitle()).hasMatch());
    WindowProbe(**guest).stateForSetUp().playerName = QStringLiteral("Cecilia");
    NET_CHECK(connectPair());
    QVERIFY(WindowProbe(**host).state().isHost);
    QCOMPARE(WindowProbe(**host).state().opponentName, QStringLiteral("Cecilia"));
}

void TwoWindowsTest::disconnectItem_data()
{
    QTest::addColumn<bool>("hostLeaves");

    QTest::newRow("host disconnects") << true;
    QTest::newRow("guest disconnects") << false;
}

void TwoWindowsTest::disconnectItem()
{
    QFETCH(bool, hostLeaves);

    NET_CHECK(makePair());
    NET_CHECK(connectPair());
    NET_CHECK(move(*host, *guest, 5, 5));
    Player& leaver = hostLeaves ? *host : *guest;
    Player& stayer = hostLeaves ? *guest : *host;
    // The two intros differ in length so that the frame counts, 2 and 3, can't be mistaken for
    // each other.
    NET_CHECK(leaver.writeIntro(2));
    NET_CHECK(stayer.writeIntro(3));
    const QString leaverLog = leaver->logText();
    const QString leaverStatus = status(*leaver);
    const bool leaverTurn = WindowProbe(*leaver).state().myTurn;

    WindowProbe(*leaver).mnuDisconnect()->trigger();
    // The leaver only closes and plays its intro: no log line, no reset.
    QVERIFY(!WindowProbe(*leaver).state().connected);
    QCOMPARE(leaver.introFrames, 2);
    QCOMPARE(leaver->logText(), leaverLog);
    QCOMPARE(status(*leaver), leaverStatus);
    QCOMPARE(WindowProbe(*leaver).state().isHost, hostLeaves);
    QCOMPARE(WindowProbe(*leaver).state().myTurn, leaverTurn);

    // The one left behind resets, plays its intro and listens again.
    QTRY_COMPARE(lastLogLine(*stayer), NotConnected);
    QVERIFY(!WindowProbe(*stayer).state().connected);
    QVERIFY(!WindowProbe(*stayer).state().isHost);
    QVERIFY(status(*stayer).isEmpty());
    QTRY_COMPARE(stayer.introFrames, 3);

    // The roles follow from who connects and not from the game before. When the host left, it now
    // joins as a guest, and the former guest, which has gone back to listening, becomes the host.
    WindowProbe(*leaver).windowStateForSetUp().peerAddress = QStringLiteral("127.0.0.1");
    leaver->ConnectToPeer();
    QTRY_VERIFY(WindowProbe(*leaver).state().connected && WindowProbe(*stayer).state().connected);
    QVERIFY(WindowProbe(*stayer).state().isHost);
    QVERIFY(!WindowProbe(*leaver).state().isHost);
}

void TwoWindowsTest::disconnectWhileListening()
{
    const quint16 port = ports.next();
    Player player(port);
    NET_CHECK(player.show());
    NET_CHECK(player.writeIntro(2));
    const QString logBefore = player->logText();

    // There is no connection to end here, so the item only stops the listening: no log line and no
    // intro, although an intro file with two frames is in place.
    WindowProbe(*player).mnuDisconnect()->trigger();
    QCOMPARE(player->logText(), logBefore);
    QCOMPARE(player.introFrames, 0);

    QTcpSocket probe;
    // Set up before connecting, so the error can't be missed. A refusal, unlike a timeout, shows
    // that the port is closed and not merely slow to answer.
    QSignalSpy refused(&probe, &QTcpSocket::errorOccurred);
    probe.connectToHost(QHostAddress::LocalHost, port);
    QTRY_COMPARE(refused.count(), 1);
    QCOMPARE(probe.error(), QAbstractSocket::ConnectionRefusedError);
    QCOMPARE(player->logText(), logBefore);
}

void TwoWindowsTest::connectToNothing()
{
    // Its own listen succeeds, and connecting out ends it first: so nothing
    // listens on the port it connects to.
    const quint16 port = ports.next();
    Player player(port);
    NET_CHECK(player.show());
    NET_CHECK(player.writeIntro(2));
    WindowProbe(*player).stateForSetUp().playerName = QStringLiteral("Ensam");
    // The stone and the old status are there to be removed: without them the later checks for an
    // empty board and status would pass even if no reset took place.
    player->PlaceStone(4, 4, true);
    player->SetStatus(QStringLiteral("gammal status"));

    // The helper returns what the box offered before the answer was typed, which is "localhost" as
    // long as no address has been entered.
    QCOMPARE(answerConnectBox(*player, QStringLiteral("127.0.0.1")), QStringLiteral("localhost"));
    QCOMPARE(lastLogLine(*player), QStringLiteral("Ansluter: 127.0.0.1..."));
    QTRY_COMPARE(lastLogLine(*player), NotConnected);
    QCOMPARE(player->logText().count(NotConnected), 1);
    QVERIFY(status(*player).isEmpty());
    QVERIFY(boardIsEmpty(*player));
    QVERIFY(!WindowProbe(*player).state().connected);
    // A failed attempt resets the window as a lost partner does, but plays no intro even though
    // the file has frames to show.
    QCOMPARE(player.introFrames, 0);
    QCOMPARE(WindowProbe(*player).windowState().peerAddress, QStringLiteral("127.0.0.1"));
    QCOMPARE(parseSettings(player.settingsFile()).peerAddress, QStringLiteral("127.0.0.1"));

    // Listening again: a partner that connects is greeted as by a host.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    // The greeting is a "1" followed by the name: 1 + 5 bytes for "Ensam". The probe never
    // answers, so the window counts as host as soon as it has been connected to.
    QTRY_COMPARE(probe.bytesAvailable(), qint64(6));
    QCOMPARE(probe.readAll(), QByteArray("1Ensam"));
    QVERIFY(WindowProbe(*player).state().isHost);

    // The connect box now offers the address entered last.
    QCOMPARE(answerConnectBox(*player, QString(), true), QStringLiteral("127.0.0.1"));
}

void TwoWindowsTest::portTaken()
{
    NET_CHECK(makePair());
    // Kept as a string because it holds a time. Finding the same text at the end shows that the
    // caption was not written anew during the connection or after the guest was left behind.
    const QString caption = (*guest)->windowTitle();
    QVERIFY2(ErrCaption.match(caption).hasMatch(), qPrintable(caption));
    QCOMPARE((*host)->windowTitle(), QStringLiteral("Plintra"));

    // It can still connect out, and the caption stays through a whole connection.
    NET_CHECK(connectPair());
    NET_CHECK(move(*host, *guest, 1, 1));

    // While the game is on, nothing listens: a third partner is refused.
    QTcpSocket third;
    QSignalSpy refused(&third, &QTcpSocket::errorOccurred);
    third.connectToHost(QHostAddress::LocalHost, (*host)->options().port);
    QTRY_COMPARE(refused.count(), 1);
    QCOMPARE(third.error(), QAbstractSocket::ConnectionRefusedError);
    // The refused attempt must not disturb the game, so the next move still has to get through to
    // the host.
    NET_CHECK(move(*guest, *host, 2, 2));

    WindowProbe(**host).mnuDisconnect()->trigger();
    QTRY_COMPARE(lastLogLine(**guest), NotConnected);
    QCOMPARE((*guest)->windowTitle(), caption);
}

void TwoWindowsTest::connectBoxCancelled_data()
{
    QTest::addColumn<bool>("cancel");

    QTest::newRow("cancelled") << true;
    // The box is accepted here, but with nothing in it, and that must have the same effect as
    // cancelling: the old address stays and no connection is tried.
    QTest::newRow("empty text") << false;
}

void TwoWindowsTest::connectBoxCancelled()
{
    QFETCH(bool, cancel);

    Player player(ports.next());
    NET_CHECK(player.show());
    WindowProbe(*player).windowStateForSetUp().peerAddress = QStringLiteral("10.1.2.3");
    // Puts the address into the file first, so that an unwanted save with an empty address would
    // change the bytes compared below.
    player->SaveSettings();
    const QByteArray fileBefore = player.settingsFile();
    const QString logBefore = player->logText();

    QCOMPARE(answerConnectBox(*player, QString(), cancel), QStringLiteral("10.1.2.3"));
    QCOMPARE(WindowProbe(*player).windowState().peerAddress, QStringLiteral("10.1.2.3"));
    QCOMPARE(player.settingsFile(), fileBefore);
    QCOMPARE(player->logText(), logBefore);
}

// Supplies main() with the application object that the windows need. The class is declared in a
// .cpp file, so the moc output has to be included below it for the slots to be found.
QTEST_MAIN(TwoWindowsTest)
#include "two_windows_test.moc"
