// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/tiles.h"
#include "window/main_window.h"
#include "window/picture_box.h"
#include "support/window_probe.h"
#include "support/port_block.h"
#include "support/test_window.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <tuple>

namespace {

// The tiles as they were painted, one letter per pixel, written out here
// rather than taken from the program so that a slip in either shows.
const char* const EmptyRows[8] = {"WLLLLLLW", "LMMMMMMD", "LMMMMMMD", "LMMMMMMD",
                                  "LMMMMMMD", "LMMMMMMD", "LMMMMMMD", "WDDDDDDW"};
// A green diagonal cross edged in black. The outer ring of pixels is the same in all three tables,
// L on top and left, D below and right, W at the corners, so tiles differ in the inner 6 x 6
// pixels alone. A picture with just the ring right proves nothing about which tile was drawn.
const char* const OwnRows[8] = {"WLLLLLLW", "LKKMMKKD", "LKGKKGKD", "LMKGGKMD",
                                "LMKGGKMD", "LKGKKGKD", "LKKMMKKD", "WDDDDDDW"};
// A 4 x 4 red square with a black edge whose corners are left in the M colour, which rounds it
// off. The strings are indexed by row first, then by column.
const char* const OpponentRows[8] = {"WLLLLLLW", "LMKKKKMD", "LKRRRRKD", "LKRRRRKD",
                                     "LKRRRRKD", "LKRRRRKD", "LMKKKKMD", "WDDDDDDW"};

// qFatal ends the program, so no value is returned after the switch. A mistyped letter in the
// tables stops the run there instead of being compared as some colour.
QRgb letterColour(char letter)
{
    switch (letter) {
    case 'W': return qRgb(252, 254, 252);
    case 'L': return qRgb(236, 234, 236);
    case 'M': return qRgb(212, 210, 212);
    case 'D': return qRgb(180, 182, 180);
    case 'K': return qRgb(4, 2, 4);
    case 'G': return qRgb(4, 254, 4);
    case 'R': return qRgb(252, 2, 4);
    }
    qFatal("no colour for %c", letter);
}

// Column comes before row in the arguments, but the table is read as [row][column]. For the own
// stone, column 2 of row 2 is the third letter of "LKGKKGKD", G, so the result is qRgb(4, 254, 4).
// A tile that is neither Empty nor Own is looked up in OpponentRows.
QRgb expectedPixel(Tile tile, int column, int row)
{
    const char* const* rows = tile == Tile::Empty ? EmptyRows : tile == Tile::Own ? OwnRows : OpponentRows;
    return letterColour(rows[row][column]);
}

const char* tileName(Tile tile)
{
    return tile == Tile::Empty ? "empty" : tile == Tile::Own ? "own" : "opponent";
}

// The mask drops the alpha byte, and the padding keeps leading zeros: qRgb(4, 2, 4) becomes
// "40204" and then "040204". The tests compare these strings so that a failure prints readable
// colours.
QString hex(QRgb colour)
{
    return QString::number(colour & 0xFFFFFF, 16).rightJustified(6, u'0');
}

// Empty when the 8 x 8 pixels of cell (x, y) of a board picture whose top
// left corner is at `origin` show `tile`; otherwise the first wrong pixel.
QString tileMismatch(const QImage& image, QPoint origin, int x, int y, Tile tile)
{
    for (int row = 0; row < TileSize; ++row)
        for (int column = 0; column < TileSize; ++column) {
            // With 8-pixel tiles and the origin at (5, 5), column 2 of row 1 in cell (3, 4) is
            // read at (5 + 24 + 2, 5 + 32 + 1), that is (31, 38).
            const QPoint at = origin + QPoint(x * TileSize + column, y * TileSize + row);
            // Alpha is masked off here and in the wanted colour, since the images come from a
            // backing image, a widget grab and a screen grab, and their colours are what counts.
            const QRgb seen = image.pixel(at) & 0xFFFFFF;
            const QRgb wanted = expectedPixel(tile, column, row) & 0xFFFFFF;
            if (seen != wanted)
                return QStringLiteral("cell (%1, %2), pixel (%3, %4): %5 where the %6 tile has %7")
                    .arg(x).arg(y).arg(column).arg(row).arg(hex(seen), QLatin1String(tileName(tile)), hex(wanted));
        }
    return {};
}

// Expects the same tile in all cells, as after ClearBoard. It goes row by row and hands on the
// text for the first wrong cell; an empty string means that the whole board matched.
QString boardMismatch(const QImage& image, QPoint origin, Tile tile)
{
    for (int y = 0; y < BoardSize; ++y)
        for (int x = 0; x < BoardSize; ++x)
            if (QString why = tileMismatch(image, origin, x, y, tile); !why.isEmpty())
                return why;
    return {};
}

// The board's top left corner in the window's client area.
constexpr QPoint BoardInWindow(5, 5);

} // namespace

// Lets Tile be a column type for addColumn and QFETCH in the tile tests. It stands outside the
// unnamed namespace because the macro specialises a Qt template, which has to be done at global
// scope.
Q_DECLARE_METATYPE(Tile)

class BoardTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before and cleanup after each test function, and again for each data row,
    // so a row starts with a window of its own and no stones left by the last one. A slot ending
    // in _data supplies the rows for the slot of the same name without it.
    void init();
    void cleanup();

    void tilePixels_data();
    void tilePixels();
    void tilesForValues();

    void clearBoard();
    void clearBoardAgain_data();
    void clearBoardAgain();
    void placeStone_data();
    void placeStone();
    void drawCellDrawsWithoutTouchingBoardOrScreen();
    void drawCellWithoutTileChangesNothing_data();
    void drawCellWithoutTileChangesNothing();
    void isCellEmpty_data();
    void isCellEmpty();

private:
    // What the window system shows of the window once the paints asked for
    // so far are done, frame excluded.
    QImage screen() const
    {
        // Repaints that were asked for wait as posted events. Without delivering them first, the
        // grab would show the window as it was before the latest change.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        // Reads what the window has already shown. QWidget::grab would draw the widget anew and so
        // hide a missing refresh.
        return window->screen()->grabWindow(window->winId()).toImage();
    }
    // A reference, not a snapshot: tests that compare the picture before and after a call take a
    // copy() first.
    const QImage& backing() const { return WindowProbe(*window).pctBild()->backingImage(); }

    std::unique_ptr<QTemporaryDir> folder;
    // Declared after the folder so that it is destroyed before it, the same order as in cleanup.
    std::unique_ptr<MainWindow> window;
    // Lives as long as the test object, while the folder and the window are made anew for each
    // row; init takes a port from it each time.
    PortBlock ports{TestPorts::WindowBoard};
};

// A failed QVERIFY returns from init at once, and the test function is then not run. The window
// may still be null at that point, which cleanup can handle because resetting an empty pointer
// does nothing.
void BoardTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    WindowOptions options = testWindowOptions(folder->path(), ports.next());
    window = std::make_unique<MainWindow>(options);
    // The intro would draw on the board; these tests drive the board alone.
    WindowProbe(*window).tmrStart()->stop();
    // The wait after this runs the event loop, where the intro's timer could fire, so the timer
    // has to be stopped before it. Exposure is waited for because screen() needs a window that is
    // really shown.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void BoardTest::cleanup()
{
    // The window was given the folder's path, so it goes first; resetting the QTemporaryDir
    // removes the directory from disk.
    window.reset();
    folder.reset();
}

void BoardTest::tilePixels_data()
{
    QTest::addColumn<Tile>("tile");
    QTest::newRow("empty") << Tile::Empty;
    QTest::newRow("own stone") << Tile::Own;
    QTest::newRow("opponent stone") << Tile::Opponent;
}

void BoardTest::tilePixels()
{
    QFETCH(Tile, tile);
    const QImage image = makeTileImage(tile);
    // The size comes first because the loops below read pixels up to TileSize - 1 both ways, which
    // would lie outside a smaller image.
    QCOMPARE(image.size(), QSize(TileSize, TileSize));
    for (int row = 0; row < TileSize; ++row)
        for (int column = 0; column < TileSize; ++column) {
            // The single-pixel function and the finished image are both held against the tables,
            // so a failure tells whether the colours or the making of the image went wrong.
            QCOMPARE(hex(tilePixel(tile, column, row)), hex(expectedPixel(tile, column, row)));
            QCOMPARE(hex(image.pixel(column, row)), hex(expectedPixel(tile, column, row)));
        }
}

void BoardTest::tilesForValues()
{
    QCOMPARE(tileForValue(EmptyCell), std::optional<Tile>(Tile::Empty));
    QCOMPARE(tileForValue(OwnStone), std::optional<Tile>(Tile::Own));
    QCOMPARE(tileForValue(OpponentStone), std::optional<Tile>(Tile::Opponent));
    // 3 and 4 lie just past the three known values; 128 and 255 would turn negative if they were
    // handled as a signed byte. None of them may map to a tile.
    for (const int value : {3, 4, 128, 255})
        QVERIFY2(!tileForValue(CellValue(value)), qPrintable(QString::number(value)));
}

void BoardTest::clearBoard()
{
    // A board and picture full of other things: stones, a value left by the
    // intro, and a backing image painted over.
    window->PlaceStone(0, 0, true);
    window->PlaceStone(31, 31, false);
    window->PlaceStone(17, 3, true);
    // Written straight into the board, since PlaceStone can leave just one of the two stones
    // there.
    WindowProbe(*window).stateForSetUp().board(9, 20) = 7;
    WindowProbe(*window).pctBild()->backingImage().fill(Qt::blue);
    // Set to false so that the check after ClearBoard passes only if ClearBoard itself sets it.
    WindowProbe(*window).windowStateForSetUp().stopAnimation = false;

    window->ClearBoard();

    QVERIFY(WindowProbe(*window).windowState().stopAnimation);
    for (int y = 0; y < BoardSize; ++y)
        for (int x = 0; x < BoardSize; ++x) {
            QCOMPARE(int(WindowProbe(*window).state().board(x, y)), int(EmptyCell));
            QVERIFY(window->IsCellEmpty(std::uint8_t(x), std::uint8_t(y)));
        }
    QCOMPARE(backing().size(), QSize(BoardPixels, BoardPixels));
    // The picture is checked in three places in turn: the backing image, the widget drawn afresh,
    // and the window on the screen. The prefix in the message tells how far the cleared board got.
    QString why = boardMismatch(backing(), QPoint(0, 0), Tile::Empty);
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("backing image: ") + why));
    why = boardMismatch(WindowProbe(*window).pctBild()->grab().toImage(), QPoint(0, 0), Tile::Empty);
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("grab of the board: ") + why));
    // On the screen with the next paint.
    why = boardMismatch(screen(), BoardInWindow, Tile::Empty);
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("screen: ") + why));
}

void BoardTest::clearBoardAgain_data()
{
    // What is drawn on the cleared board before it is cleared again, by each way into the picture.
    QTest::addColumn<int>("way");
    QTest::newRow("nothing") << 0;
    QTest::newRow("a stone") << 1;
    QTest::newRow("a cell drawn, not refreshed") << 2;
    QTest::newRow("the image painted over") << 3;
    QTest::newRow("the intro's frame") << 4;
}

void BoardTest::clearBoardAgain()
{
    QFETCH(int, way);
    window->ClearBoard();
    // Called for its effect, with the image dropped: the paints from the first clearing are
    // delivered now, so the last grab can't be right merely because one of them was still waiting.
    screen();
    // Way 0 has no case: the board is then cleared twice with nothing drawn in between.
    switch (way) {
    case 1: window->PlaceStone(3, 4, false); break;
    case 2: window->DrawCell(3, 4, OwnStone); break;
    case 3: WindowProbe(*window).pctBild()->backingImage().fill(Qt::blue); break;
    case 4: WindowProbe(*window).pctBild()->clear(); break;
    }
    // Settles the screen once more, so that the second ClearBoard has to replace what this way in
    // has put there.
    screen();

    window->ClearBoard();

    QString why = boardMismatch(backing(), QPoint(0, 0), Tile::Empty);
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("backing image: ") + why));
    why = boardMismatch(screen(), BoardInWindow, Tile::Empty);
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("screen: ") + why));
}

void BoardTest::placeStone_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("own");
    QTest::addColumn<int>("before");   // what the cell held; -1: nothing placed first

    // The corners try both ends of the coordinate range. The rows at (12, 30) and (30, 1) have
    // unlike coordinates, so a stone placed with x and y swapped would be found missing.
    QTest::newRow("own stone at (0, 0)") << 0 << 0 << true << -1;
    QTest::newRow("opponent stone at (31, 31)") << 31 << 31 << false << -1;
    QTest::newRow("own replaces opponent") << 12 << 30 << true << int(OpponentStone);
    QTest::newRow("opponent replaces own") << 30 << 1 << false << int(OwnStone);
    QTest::newRow("own over own") << 4 << 4 << true << int(OwnStone);
}

void BoardTest::placeStone()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, own);
    QFETCH(int, before);
    // The comparison turns the earlier value into PlaceStone's own flag: OwnStone gives true,
    // OpponentStone false. An empty start has to be -1, because a 0 would pass this test and place
    // an opponent stone.
    if (before >= 0)
        window->PlaceStone(std::uint8_t(x), std::uint8_t(y), before == OwnStone);

    window->PlaceStone(std::uint8_t(x), std::uint8_t(y), own);

    const Tile tile = own ? Tile::Own : Tile::Opponent;
    QCOMPARE(int(WindowProbe(*window).state().board(x, y)), int(own ? OwnStone : OpponentStone));
    QVERIFY(!window->IsCellEmpty(std::uint8_t(x), std::uint8_t(y)));
    // Both entries are built before the loop starts, so the screen is painted and grabbed once.
    // The tuples take their parts by value, which turns the two names into plain pointers and
    // gives both entries the same type, as the list requires.
    for (const auto& [what, image, origin] :
         {std::tuple{"backing image", backing(), QPoint(0, 0)}, std::tuple{"screen", screen(), BoardInWindow}}) {
        QString why = tileMismatch(image, origin, x, y, tile);
        QVERIFY2(why.isEmpty(), qPrintable(QLatin1String(what) + QStringLiteral(": ") + why));
        // The neighbours keep their empty tiles: the stone lands on its own cell only.
        for (const QPoint n : {QPoint(x - 1, y), QPoint(x + 1, y), QPoint(x, y - 1), QPoint(x, y + 1)}) {
            // Neighbours off the board are passed over: for the stone at (0, 0) just (1, 0) and
            // (0, 1) remain to be checked.
            if (n.x() < 0 || n.y() < 0 || n.x() >= BoardSize || n.y() >= BoardSize)
                continue;
            why = tileMismatch(image, origin, n.x(), n.y(), Tile::Empty);
            QVERIFY2(why.isEmpty(), qPrintable(QLatin1String(what) + QStringLiteral(": ") + why));
        }
    }
}

void BoardTest::drawCellDrawsWithoutTouchingBoardOrScreen()
{
    window->PlaceStone(5, 5, true);

    // The cell holds a stone in the board but is drawn empty, so the value in the board and the
    // tile in the picture differ and can be checked apart.
    window->DrawCell(5, 5, EmptyCell);

    QCOMPARE(int(WindowProbe(*window).state().board(5, 5)), int(OwnStone));
    QVERIFY(!window->IsCellEmpty(5, 5));
    QString why = tileMismatch(backing(), QPoint(0, 0), 5, 5, Tile::Empty);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // The screen still shows the stone until the board is refreshed.
    why = tileMismatch(screen(), BoardInWindow, 5, 5, Tile::Own);
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("before the refresh: ") + why));
    // DrawCell changed the backing image alone; the refresh is what brings it to the window, and
    // screen() then delivers the paint.
    WindowProbe(*window).pctBild()->refresh();
    why = tileMismatch(screen(), BoardInWindow, 5, 5, Tile::Empty);
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("after the refresh: ") + why));

    // The other way round: a stone is drawn on a cell that is empty in the board, and it must stay
    // empty there.
    window->DrawCell(6, 5, OpponentStone);
    why = tileMismatch(backing(), QPoint(0, 0), 6, 5, Tile::Opponent);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QCOMPARE(int(WindowProbe(*window).state().board(6, 5)), int(EmptyCell));
}

void BoardTest::drawCellWithoutTileChangesNothing_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("3") << 3;
    QTest::newRow("128") << 128;
    QTest::newRow("255") << 255;
}

void BoardTest::drawCellWithoutTileChangesNothing()
{
    QFETCH(int, value);
    window->PlaceStone(8, 9, false);
    // Picture and board are both copied before the calls, so later drawing can't change what they
    // are compared with.
    const QImage picture = backing().copy();
    const Board board = WindowProbe(*window).state().board;

    // One cell shows an opponent stone and the other is empty. Whichever tile were drawn by
    // mistake, it would differ from what at least one of them shows.
    window->DrawCell(8, 9, CellValue(value));
    window->DrawCell(0, 0, CellValue(value));

    QVERIFY(backing() == picture);
    QVERIFY(WindowProbe(*window).state().board.cells == board.cells);
}

void BoardTest::isCellEmpty_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("empty");
    QTest::newRow("0") << 0 << true;
    QTest::newRow("own stone") << 1 << false;
    QTest::newRow("opponent stone") << 2 << false;
    QTest::newRow("3, left by the intro") << 3 << false;
    QTest::newRow("255") << 255 << false;
}

void BoardTest::isCellEmpty()
{
    QFETCH(int, value);
    QFETCH(bool, empty);
    const QImage picture = backing().copy();
    // Set in the board directly, so no drawing takes place and the picture check at the end
    // concerns IsCellEmpty alone.
    WindowProbe(*window).stateForSetUp().board(20, 11) = CellValue(value);
    QCOMPARE(window->IsCellEmpty(20, 11), empty);
    // The same coordinates swapped. That cell was left empty, so for the occupied values a mix-up
    // of x and y would give the wrong answer.
    QVERIFY(window->IsCellEmpty(11, 20));
    QVERIFY2(backing() == picture, "asking draws nothing");
}

// Supplies main with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(BoardTest)
#include "board_test.moc"
