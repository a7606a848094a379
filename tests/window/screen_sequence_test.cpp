// SPDX-License-Identifier: GPL-3.0-or-later
// What the board shows on the screen, picture after picture, through an
// intro, a move, the winning-line blink and the last-move highlight: every
// paint is read back from the window system and compared with the picture
// the tiles and the cells make, so that a picture that comes too early, too
// late, or not at all shows.

#include "intro/intro_fixture.h"
#include "support/port_block.h"
#include "support/screen_recorder.h"
#include "support/window_probe.h"

#include <QTest>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>
#include <vector>

using namespace intro_test;

namespace {

constexpr int Background = -1;   // a cell with no tile: the picture's background shows

// What each cell of the board shows: a cell value with a tile, or Background.
using Picture = std::array<int, CellCount>;

Picture filled(int value)
{
    Picture picture;
    picture.fill(value);
    return picture;
}

int& at(Picture& picture, int x, int y)
{
    return picture[std::size_t(y * BoardSize + x)];
}

// Why a screen of `background` pixels outside the tiles does not show `picture`; empty when it does.
QString mismatch(const QImage& screen, const Picture& picture, QRgb background)
{
    for (int y = 0; y < BoardSize; ++y)
        for (int x = 0; x < BoardSize; ++x) {
            const int value = picture[std::size_t(y * BoardSize + x)];
            const std::optional<Tile> tile = value != Background ? tileForValue(CellValue(value)) : std::nullopt;
            const bool hasTile = tile.has_value();
            const QImage tileImage = hasTile ? makeTileImage(*tile) : QImage();
            for (int row = 0; row < TileSize; ++row)
                for (int column = 0; column < TileSize; ++column) {
                    const QRgb wanted = hasTile ? tileImage.pixel(column, row) : background;
                    if (screen.pixel(x * TileSize + column, y * TileSize + row) != wanted)
                        return QStringLiteral("cell (%1, %2) does not show %3").arg(x).arg(y).arg(value);
                }
        }
    return {};
}

// Empty when the pictures `window` showed are `expected`, in order; otherwise the first difference.
QString compare(const ScreenRecorder& recorder, MainWindow& window, const std::vector<Picture>& expected)
{
    const std::vector<QImage>& shown = recorder.pictures();
    const QRgb background = WindowProbe(window).pctBild()->palette().color(QPalette::Base).rgb();
    for (std::size_t i = 0; i < std::max(expected.size(), shown.size()); ++i) {
        if (i >= shown.size())
            return QStringLiteral("picture %1 never shown (%2 shown)").arg(i).arg(shown.size());
        if (i >= expected.size())
            return QStringLiteral("%1 pictures shown, %2 expected").arg(shown.size()).arg(expected.size());
        if (const QString why = mismatch(shown[i], expected[i], background); !why.isEmpty())
            return QStringLiteral("picture %1: %2").arg(i).arg(why);
    }
    return {};
}

// The bound on a wait for a paint to reach the recorder: generous, for a
// machine with every core busy.
constexpr int PaintMs = 10000;

// Lets the event loop run until the board has been painted once more since
// the recorder had seen `paintsBefore` paints.
bool waitForPaint(const ScreenRecorder& recorder, int paintsBefore)
{
    return QTest::qWaitFor([&] { return recorder.paintsSeen() > paintsBefore; }, PaintMs);
}

// Lets the event loop run until the pictures shown are `expected`, or the
// bound has passed; then says how they differ, as compare does.
QString compareOnceShown(const ScreenRecorder& recorder, MainWindow& window, const std::vector<Picture>& expected)
{
    (void)QTest::qWaitFor([&] { return compare(recorder, window, expected).isEmpty(); }, PaintMs);
    return compare(recorder, window, expected);
}

// Lets the event loop run until `timer` has stopped or `ticks` more ticks have come.
bool waitForTicks(QTimer* timer, int ticks)
{
    int seen = 0;
    const auto connection = QObject::connect(timer, &QTimer::timeout, [&] { ++seen; });
    const bool done = QTest::qWaitFor([&] { return seen >= ticks || !timer->isActive(); }, PaintMs);
    QObject::disconnect(connection);
    return done;
}

// Starts `timer` at a tick every 20 ms and waits as waitForTicks does.
bool startFastAndWait(QTimer* timer, int ticks)
{
    timer->setInterval(20);
    timer->start();
    return waitForTicks(timer, ticks);
}

} // namespace

class ScreenSequenceTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void introShowsEveryFrameInTurn();
    void moveShowsTheStone();
    void blinkAlternatesTheLine();
    void highlightKeepsTheBlankOnTheScreen();
    void repaintAskedByTheSystemShowsTheBackingImage();
    void nextRefreshBringsTheHiddenStoneBack();

private:
    void openWindow(const QByteArray& intro = {});
    // The partner's stone at (20, 5), after two ticks of the highlight: blank
    // on the screen, a stone in the backing image.
    void blankTheHighlightedStone();
    // The partner's stone, as a move message from the partner places it.
    void partnerMove(int x, int y);

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ScreenRecorder> recorder;
    PortBlock ports{TestPorts::WindowScreenSequence};
};

void ScreenSequenceTest::init()
{
    openWindow();
}

void ScreenSequenceTest::cleanup()
{
    recorder.reset();
    window.reset();
    folder.reset();
}

void ScreenSequenceTest::openWindow(const QByteArray& intro)
{
    recorder.reset();
    window.reset();
    folder = std::make_unique<ProgramFolder>(intro, !intro.isEmpty());
    WindowOptions options;
    options.port = ports.next();
    options.programFolder = folder->path();
    window = std::make_unique<MainWindow>(options);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    WindowProbe(*window).tmrStart()->stop();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // From the empty board on the screen on.
    recorder = std::make_unique<ScreenRecorder>(*window);
    const QRgb background = WindowProbe(*window).pctBild()->palette().color(QPalette::Base).rgb();
    QVERIFY(QTest::qWaitFor(
        [&] { return mismatch(recorder->pictures().back(), filled(EmptyCell), background).isEmpty(); }, PaintMs));
    recorder->forget();
}

void ScreenSequenceTest::partnerMove(int x, int y)
{
    window->receiveBytes(QByteArray("5") + char(x) + char(y));
}

void ScreenSequenceTest::introShowsEveryFrameInTurn()
{
    // Frames that change a few cells each, one of them to a value without a tile.
    const CellPattern cells = [](int f, int x, int y) -> std::uint8_t {
        if (f >= 1 && x == 3 && y == 4)
            return 1;
        if (f >= 2 && x == 30 && y == 0)
            return 2;
        if (f == 3 && x == 10 && y == 20)
            return 3;
        if (f == 4 && x == 3 && y == 4)
            return 0;
        return 0;
    };
    openWindow(introFile(4, 5, cells));
    window->PlayAnimation(QStringLiteral("start.flm"));

    std::vector<Picture> expected{filled(EmptyCell)};
    for (int f = 1; f <= 4; ++f) {
        Picture picture;
        for (int y = 0; y < BoardSize; ++y)
            for (int x = 0; x < BoardSize; ++x)
                at(picture, x, y) = cells(f, x, y) == 3 ? Background : cells(f, x, y);
        if (picture != expected.back())
            expected.push_back(picture);
    }
    const QString why = compareOnceShown(*recorder, *window, expected);
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void ScreenSequenceTest::moveShowsTheStone()
{
    const int paints = recorder->paintsSeen();
    partnerMove(0, 0);
    partnerMove(31, 31);
    QVERIFY(waitForPaint(*recorder, paints));
    partnerMove(12, 7);

    // The first two land in one paint: nothing in between reached the screen.
    Picture two = filled(EmptyCell);
    at(two, 0, 0) = OpponentStone;
    at(two, 31, 31) = OpponentStone;
    Picture three = two;
    at(three, 12, 7) = OpponentStone;
    const QString why = compareOnceShown(*recorder, *window, {filled(EmptyCell), two, three});
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void ScreenSequenceTest::blinkAlternatesTheLine()
{
    GameState& state = WindowProbe(*window).stateForSetUp();
    const int paints = recorder->paintsSeen();
    for (int i = 0; i < 5; ++i)
        window->PlaceStone(std::uint8_t(4 + i), std::uint8_t(9 + i), true);
    state.winLine = {Cell{4, 9}, Cell{5, 10}, Cell{6, 11}, Cell{7, 12}, Cell{8, 13}};
    state.winValue = OwnStone;
    QVERIFY(waitForPaint(*recorder, paints));
    recorder->forget();

    QTimer* blink = WindowProbe(*window).tmrBlink();
    QVERIFY(startFastAndWait(blink, 4));
    blink->stop();

    Picture line = filled(EmptyCell);
    for (int i = 0; i < 5; ++i)
        at(line, 4 + i, 9 + i) = OwnStone;
    const Picture blank = filled(EmptyCell);
    const QString why = compareOnceShown(*recorder, *window, {line, blank, line, blank, line});
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void ScreenSequenceTest::highlightKeepsTheBlankOnTheScreen()
{
    const int paints = recorder->paintsSeen();
    partnerMove(20, 5);
    QVERIFY(waitForPaint(*recorder, paints));
    recorder->forget();
    QTimer* highlight = WindowProbe(*window).tmrBsenast();
    QVERIFY(startFastAndWait(highlight, 11));
    QVERIFY(!highlight->isActive());

    // Blank at the ticks 1, 3, 5, 7 and 9, although the backing image holds
    // the stone again right after each of them.
    Picture stone = filled(EmptyCell);
    at(stone, 20, 5) = OpponentStone;
    const Picture blank = filled(EmptyCell);
    const QString why = compareOnceShown(*recorder, *window, {stone, blank, stone, blank, stone, blank, stone, blank, stone, blank, stone});
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void ScreenSequenceTest::blankTheHighlightedStone()
{
    const int paints = recorder->paintsSeen();
    partnerMove(20, 5);
    QVERIFY(waitForPaint(*recorder, paints));
    QTimer* highlight = WindowProbe(*window).tmrBsenast();
    QVERIFY(startFastAndWait(highlight, 2));
    highlight->stop();
    // The blank of the first tick on the screen before the rest is recorded.
    const QRgb background = WindowProbe(*window).pctBild()->palette().color(QPalette::Base).rgb();
    QVERIFY(QTest::qWaitFor(
        [&] { return mismatch(recorder->pictures().back(), filled(EmptyCell), background).isEmpty(); }, PaintMs));
    recorder->forget();
}

void ScreenSequenceTest::repaintAskedByTheSystemShowsTheBackingImage()
{
    blankTheHighlightedStone();

    // The screen shows the blank, the backing image the stone: a repaint of
    // the whole board that the window system asks for shows the stone.
    WindowProbe(*window).pctBild()->update();

    Picture stone = filled(EmptyCell);
    at(stone, 20, 5) = OpponentStone;
    const QString why = compareOnceShown(*recorder, *window, {filled(EmptyCell), stone});
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void ScreenSequenceTest::nextRefreshBringsTheHiddenStoneBack()
{
    blankTheHighlightedStone();

    // A stone elsewhere refreshes the board: the blanked one shows again with it.
    partnerMove(2, 2);

    Picture both = filled(EmptyCell);
    at(both, 20, 5) = OpponentStone;
    at(both, 2, 2) = OpponentStone;
    const QString why = compareOnceShown(*recorder, *window, {filled(EmptyCell), both});
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

QTEST_MAIN(ScreenSequenceTest)
#include "screen_sequence_test.moc"
