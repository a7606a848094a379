// SPDX-License-Identifier: GPL-3.0-or-later
// A whole game from the keyboard alone, between two real copies of the
// program on an X server of the test's own: the second copy reaches its menu
// with Tab, opens it with Enter, chooses "Anslut" and types the address into
// the connect box; then both players walk their board cursors with the arrow
// keys and place stones with Enter until one has five in a row.

#include "support/program_copy.h"

#include "board/tiles.h"

#include <QImage>
#include <QTcpServer>
#include <QTest>

#include <optional>

using desktop::ProgramCopy;
using desktop::XServer;

namespace {

constexpr int TimeoutMs = 10000;
constexpr QPoint BoardOrigin(5, 5);  // the board picture in the window
// The inner ring of the board cursor, over the edge pixels of its cell.
constexpr QRgb CursorInner = qRgb(255, 255, 0);

struct Side {
    ProgramCopy copy;
    QPoint origin;
};

} // namespace

class KeyboardGameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void wholeGameFromTheKeyboard();

private:
    bool startSide(Side& side, QPoint position);
    void key(const QString& keys);
    void focus(const QString& window);
    QImage screenshot();
    std::optional<Tile> tileAt(const QImage& shot, const Side& side, QPoint cell);
    std::optional<QPoint> cursorAt(const QImage& shot, const Side& side);
    void playAt(Side& side, QPoint cell);
    QStringList visibleWindows(Side& side, const QString& name = {});

    QString binary;
    std::unique_ptr<XServer> server;
    QTemporaryDir shots;
};

void KeyboardGameTest::initTestCase()
{
    binary = qEnvironmentVariable("PLINTRA_BINARY");
    QVERIFY2(QFile::exists(binary), "PLINTRA_BINARY names no program");
    for (const char* program : {"Xvfb", "xdotool", "import"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(),
                 qPrintable(QStringLiteral("%1 is missing: test.sh installs it").arg(QString::fromLatin1(program))));
}

bool KeyboardGameTest::startSide(Side& side, QPoint position)
{
    const QString window = side.copy.start(*server, binary, server->environment());
    if (window.isEmpty()) {
        qWarning("no window; the copy wrote: %s", qPrintable(side.copy.output()));
        return false;
    }
    // Both open centred, one over the other; side by side, they can be seen.
    server->run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), window,
                                            QString::number(position.x()), QString::number(position.y())});
    side.origin = position;
    return true;
}

void KeyboardGameTest::key(const QString& keys)
{
    const auto done = server->run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys.split(u' '));
    QVERIFY2(done.finished && done.exitCode == 0, done.output.constData());
}

void KeyboardGameTest::focus(const QString& window)
{
    server->run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
}

QImage KeyboardGameTest::screenshot()
{
    return server->screenshot(QStringLiteral("root"), shots.filePath(QStringLiteral("shot.png")));
}

QStringList KeyboardGameTest::visibleWindows(Side& side, const QString& name)
{
    QStringList arguments{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(side.copy.process.processId())};
    if (!name.isEmpty())
        arguments << QStringLiteral("--name") << name;
    return QString::fromLatin1(server->run(QStringLiteral("xdotool"), arguments).output)
        .split(u'\n', Qt::SkipEmptyParts);
}

// The tile inside the cell's edge pixels, which the cursor may cover.
std::optional<Tile> KeyboardGameTest::tileAt(const QImage& shot, const Side& side, QPoint cell)
{
    const QPoint corner = side.origin + BoardOrigin + cell * TileSize;
    for (const Tile tile : {Tile::Empty, Tile::Own, Tile::Opponent}) {
        bool same = true;
        for (int row = 1; row < TileSize - 1 && same; ++row)
            for (int column = 1; column < TileSize - 1 && same; ++column)
                same = shot.valid(corner + QPoint(column, row))
                    && (shot.pixel(corner + QPoint(column, row)) & 0xFFFFFF) == (tilePixel(tile, column, row) & 0xFFFFFF);
        if (same)
            return tile;
    }
    return std::nullopt;
}

std::optional<QPoint> KeyboardGameTest::cursorAt(const QImage& shot, const Side& side)
{
    for (int y = 0; y < BoardSize; ++y)
        for (int x = 0; x < BoardSize; ++x) {
            const QPoint corner = side.origin + BoardOrigin + QPoint(x, y) * TileSize;
            const auto inner = [&](int column, int row) {
                return (shot.pixel(corner + QPoint(column, row)) & 0xFFFFFF) == (CursorInner & 0xFFFFFF);
            };
            if (inner(0, 0) && inner(7, 0) && inner(0, 7) && inner(7, 7) && inner(3, 0) && inner(0, 3))
                return QPoint(x, y);
        }
    return std::nullopt;
}

// With the side's window active: arrows from wherever its cursor is to
// `cell`, then Enter.
void KeyboardGameTest::playAt(Side& side, QPoint cell)
{
    focus(side.copy.window);
    std::optional<QPoint> cursor;
    QTRY_VERIFY_WITH_TIMEOUT((cursor = cursorAt(screenshot(), side)).has_value(), TimeoutMs);
    QStringList keys;
    const QPoint step = cell - *cursor;
    for (int i = 0; i < std::abs(step.x()); ++i)
        keys << (step.x() > 0 ? QStringLiteral("Right") : QStringLiteral("Left"));
    for (int i = 0; i < std::abs(step.y()); ++i)
        keys << (step.y() > 0 ? QStringLiteral("Down") : QStringLiteral("Up"));
    if (!keys.isEmpty()) {
        key(keys.join(u' '));
        QTRY_COMPARE_WITH_TIMEOUT(cursorAt(screenshot(), side), std::optional<QPoint>(cell), TimeoutMs);
    }
    key(QStringLiteral("Return"));
}

void KeyboardGameTest::wholeGameFromTheKeyboard()
{
    {
        QTcpServer probe;
        QVERIFY2(probe.listen(QHostAddress::Any, 15233), "another program holds port 15233");
    }
    server = std::make_unique<XServer>();
    QVERIFY2(server->isUp(), "Xvfb did not start");
    Side first;
    Side second;
    QVERIFY(startSide(first, QPoint(0, 0)));
    QVERIFY(startSide(second, QPoint(500, 0)));

    // The second copy: Tab to the menu button, Enter opens the menu with
    // "Anslut" chosen, Enter opens the connect box.
    focus(second.copy.window);
    key(QStringLiteral("Tab"));
    key(QStringLiteral("Return"));
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(second).size(), 2, TimeoutMs);
    key(QStringLiteral("Return"));
    QStringList box;
    QTRY_COMPARE_WITH_TIMEOUT((box = visibleWindows(second, QStringLiteral("^Anslut$"))).size(), 1, TimeoutMs);
    focus(box.first());
    key(QStringLiteral("ctrl+a"));
    const auto typed = server->run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("127.0.0.1")});
    QVERIFY(typed.finished && typed.exitCode == 0);
    key(QStringLiteral("Return"));
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(second, QStringLiteral("^Anslut$")).isEmpty(), TimeoutMs);

    // Each player: Escape to the input line, then Tab, Tab to the board,
    // where the cursor starts in the middle.
    for (Side* side : {&first, &second}) {
        focus(side->copy.window);
        key(QStringLiteral("Escape Tab Tab"));
        QTRY_COMPARE_WITH_TIMEOUT(cursorAt(screenshot(), *side), std::optional<QPoint>(QPoint(16, 16)), TimeoutMs);
    }

    // The host drew who begins: offer the middle to both until one takes it.
    const QPoint middle(16, 16);
    Side* mover = nullptr;
    QDeadlineTimer deadline(TimeoutMs);
    while (!mover && !deadline.hasExpired()) {
        for (Side* side : {&first, &second}) {
            playAt(*side, middle);
            if (QTest::currentTestFailed())
                return;
            if (QTest::qWaitFor([&] { return tileAt(screenshot(), *side, middle) == Tile::Own; }, 1000)) {
                mover = side;
                break;
            }
        }
    }
    QVERIFY2(mover, "neither copy took the first move");
    Side* other = mover == &first ? &second : &first;
    QTRY_VERIFY_WITH_TIMEOUT(tileAt(screenshot(), *other, middle) == Tile::Opponent, TimeoutMs);

    // Row 16 for the one who began, row 20 for the other: the fifth in row 16 wins.
    for (int i = 1; i <= 4; ++i) {
        const QPoint answer(15 + i, 20);
        playAt(*other, answer);
        QTRY_VERIFY_WITH_TIMEOUT(tileAt(screenshot(), *other, answer) == Tile::Own, TimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(tileAt(screenshot(), *mover, answer) == Tile::Opponent, TimeoutMs);
        const QPoint move(16 + i, 16);
        playAt(*mover, move);
        if (i == 4)
            break;  // the winning stone: it flashes at once
        QTRY_VERIFY_WITH_TIMEOUT(tileAt(screenshot(), *mover, move) == Tile::Own, TimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(tileAt(screenshot(), *other, move) == Tile::Opponent, TimeoutMs);
    }

    // The win: on both screens the five flash, drawn empty and drawn again,
    // while the other stones stay.
    for (Side* side : {mover, other}) {
        const Tile winners = side == mover ? Tile::Own : Tile::Opponent;
        const Tile losers = side == mover ? Tile::Opponent : Tile::Own;
        bool seenHidden = false;
        bool seenShown = false;
        const bool flashed = QTest::qWaitFor(
            [&] {
                const QImage shot = screenshot();
                if (tileAt(shot, *side, QPoint(16, 20)) != losers)
                    return false;
                int hidden = 0;
                int shown = 0;
                for (int x = 16; x <= 20; ++x) {
                    hidden += tileAt(shot, *side, QPoint(x, 16)) == Tile::Empty;
                    shown += tileAt(shot, *side, QPoint(x, 16)) == winners;
                }
                seenHidden = seenHidden || hidden == 5;
                seenShown = seenShown || shown == 5;
                return seenHidden && seenShown;
            },
            TimeoutMs);
        QVERIFY2(flashed, qPrintable(QStringLiteral("%1: the line was %2 drawn empty and %3 drawn whole")
                                         .arg(side == mover ? QStringLiteral("winner") : QStringLiteral("loser"))
                                         .arg(seenHidden ? QString() : QStringLiteral("never"))
                                         .arg(seenShown ? QString() : QStringLiteral("never"))));
    }
}

QTEST_MAIN(KeyboardGameTest)
#include "keyboard_game_test.moc"
