// SPDX-License-Identifier: GPL-3.0-or-later
// Two real copies of the program, each started from a folder of its own, on
// an X server of the test's own: the second copy connects to the first through
// its menu and connect box, and the players click stones that must show on
// both screens, as the clicking side's stone on one and the partner's on the
// other. Everything is done with the mouse and the keyboard of the X server.

#include "board/tiles.h"
#include "support/skip_program.h"
#include "support/x_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Limits in milliseconds both the X tools and the polled waits. tool() applies it once to the
// start and once to the run, so a stuck call can hold the test for longer than this.
constexpr int ToolTimeoutMs = 10000;
constexpr QPoint BoardOrigin(5, 5);     // the board picture inside the window
constexpr QPoint MenuButton(274, 254);  // inside the menu button at (264, 248)

// The member order matters: assigning {} replaces the folder first, which deletes it from disk,
// and only then the process. The process therefore has to be ended before a Copy is cleared.
// `window` is the id as xdotool prints it, and `origin` is the position last asked for, not one
// read back from the server.
struct Copy {
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QProcess> process;
    QString window;
    QPoint origin;
};

} // namespace

// Control runs one way: startServer() fills `environment`, startCopy() launches a program in it
// and records its window and origin, and click() and tileOnScreen() add that origin to reach the
// right copy on the shared screen. The helpers use QVERIFY, which returns from the helper alone,
// so a caller that depends on one has to ask QTest::currentTestFailed() before it goes on.
class RealWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void twoCopiesPlayThroughTheirWindows();
    void cleanup();

private:
    void startServer();
    void startCopy(Copy& copy, QPoint position);
    // Runs an X tool to its end and gives its output.
    QString tool(const QString& program, const QStringList& arguments, bool* ok);
    QStringList visibleWindows(const Copy& copy, const QString& name = {});
    QString windowName(const QString& window);
    QImage screenshot();
    std::optional<Tile> tileOnScreen(const QImage& shot, const Copy& copy, int x, int y);
    bool shows(const Copy& copy, int x, int y, Tile tile);
    void click(const Copy& copy, QPoint point);
    void key(const QString& keys);
    void stop(QProcess* process);

    QString binary;
    // Taken from the server once it is up. The copies, xdotool and import all get it, so that they
    // meet on the same display.
    QProcessEnvironment environment;
    std::unique_ptr<desktop::XServer> server;
    Copy first;
    Copy second;
};

void RealWindowsTest::initTestCase()
{
    // An unset variable gives an empty path, which does not exist, so the run fails here and not
    // at the first copy.
    binary = qEnvironmentVariable("PLINTRA_BINARY");
    QVERIFY2(QFile::exists(binary), "PLINTRA_BINARY names no program");
    for (const char* program : {"Xvfb", "xdotool", "import"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            skipProgram(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program)));
}

// Qt Test calls this after a failed or early-ended test too, so any of these members may still be
// null. The processes end before their folders are deleted, and the server goes last because the
// copies are its clients.
void RealWindowsTest::cleanup()
{
    stop(second.process.get());
    stop(first.process.get());
    second = {};
    first = {};
    server.reset();
}

void RealWindowsTest::stop(QProcess* process)
{
    if (process)
        desktop::endProcess(*process);
}

void RealWindowsTest::startServer()
{
    server = std::make_unique<desktop::XServer>();
    QVERIFY2(server->isUp(), "Xvfb did not start");
    environment = server->environment();
}

QString RealWindowsTest::tool(const QString& program, const QStringList& arguments, bool* ok)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    // The && keeps a program that could not be started from being waited on a second time.
    const bool finished = process.waitForStarted(ToolTimeoutMs) && process.waitForFinished(ToolTimeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
    }
    *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Output is returned on failure as well, possibly empty or cut short; only `ok` tells a caller
    // whether it is complete.
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QStringList RealWindowsTest::visibleWindows(const Copy& copy, const QString& name)
{
    // With --all a window must match the process id and the name together; xdotool otherwise
    // accepts either one, which could bring in the other copy's windows. The name is a regular
    // expression, hence the anchors in "^Anslut$".
    QStringList arguments{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(copy.process->processId())};
    if (!name.isEmpty())
        arguments << QStringLiteral("--name") << name;
    // Not passed on: no match is an ordinary answer while a caller polls, and gives an empty list.
    bool ok = false;
    return tool(QStringLiteral("xdotool"), arguments, &ok).split(u'\n', Qt::SkipEmptyParts);
}

QString RealWindowsTest::windowName(const QString& window)
{
    bool ok = false;
    return tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}, &ok).trimmed();
}

void RealWindowsTest::startCopy(Copy& copy, QPoint position)
{
    copy.folder = std::make_unique<QTemporaryDir>();
    QVERIFY(copy.folder->isValid());
    const QString program = copy.folder->filePath(QStringLiteral("plintra"));
    QVERIFY(QFile::copy(binary, program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    copy.process = std::make_unique<QProcess>();
    copy.process->setProcessEnvironment(environment);
    copy.process->setWorkingDirectory(copy.folder->path());
    copy.process->setStandardOutputFile(QProcess::nullDevice());
    // Kept in a file so that it can still be read after the copy has died.
    copy.process->setStandardErrorFile(copy.folder->filePath(QStringLiteral("stderr.txt")));
    copy.process->start(program, {});
    QVERIFY(copy.process->waitForStarted(ToolTimeoutMs));

    QStringList windows;
    const auto running = [&copy] { return copy.process->state() == QProcess::Running; };
    // Also ends when the process does, so a copy that dies at once reaches the report below
    // without using up the timeout. The assignment keeps the list from the last poll.
    QTRY_VERIFY_WITH_TIMEOUT(!(windows = visibleWindows(copy)).isEmpty() || !running(), ToolTimeoutMs);
    if (windows.isEmpty()) {
        // Say why: a copy that died says so on its standard error.
        QFile errors(copy.folder->filePath(QStringLiteral("stderr.txt")));
        errors.open(QIODevice::ReadOnly);
        qWarning("the copy %s and wrote: %s", running() ? "is running" : "has ended", errors.readAll().constData());
    }
    QVERIFY(!windows.isEmpty());
    // More than one window would leave it open which is the board, and all clicks and pixel reads
    // hang on that choice.
    QCOMPARE(windows.size(), 1);
    copy.window = windows.first();

    // Both copies open centred, one over the other; set them side by side.
    bool ok = false;
    tool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), copy.window,
                                     QString::number(position.x()), QString::number(position.y())}, &ok);
    QVERIFY(ok);
    // Set only after the move succeeded, since every later coordinate is counted from it.
    copy.origin = position;
}

QImage RealWindowsTest::screenshot()
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    // A null image is the failure result. No position is valid in it, so tileOnScreen() finds no
    // tile and a polling caller simply tries again.
    if (!process.waitForFinished(ToolTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    // In this format pixel() gives fully opaque values, and the alpha byte takes part in the
    // comparison with tilePixel().
    return QImage::fromData(process.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

std::optional<Tile> RealWindowsTest::tileOnScreen(const QImage& shot, const Copy& copy, int x, int y)
{
    // Top left pixel of the cell on the whole screen. For the second copy, at (500, 0), cell (0,
    // 0) starts at (505, 5).
    const QPoint cell = copy.origin + BoardOrigin + QPoint(x * TileSize, y * TileSize);
    // A tile counts only if every pixel agrees; the first difference ends both loops. A cell half
    // drawn, covered or off the screen matches none of the three and gives nullopt, which differs
    // from Tile::Empty.
    for (const Tile tile : {Tile::Empty, Tile::Own, Tile::Opponent}) {
        bool same = true;
        for (int row = 0; row < TileSize && same; ++row)
            for (int column = 0; column < TileSize && same; ++column)
                same = shot.valid(cell.x() + column, cell.y() + row)
                    && shot.pixel(cell.x() + column, cell.y() + row) == tilePixel(tile, column, row);
        if (same)
            return tile;
    }
    return std::nullopt;
}

bool RealWindowsTest::shows(const Copy& copy, int x, int y, Tile tile)
{
    return tileOnScreen(screenshot(), copy, x, y) == tile;
}

void RealWindowsTest::click(const Copy& copy, QPoint point)
{
    const QPoint at = copy.origin + point;
    bool ok = false;
    // --sync waits for the pointer to move, so consecutive clicks need different points, as they
    // have in this test.
    tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                                     QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}, &ok);
    QVERIFY(ok);
}

// The keys go to whatever has the keyboard at that moment, so the caller must see to the focus
// first.
void RealWindowsTest::key(const QString& keys)
{
    bool ok = false;
    tool(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}, &ok);
    QVERIFY(ok);
}

void RealWindowsTest::twoCopiesPlayThroughTheirWindows()
{
    {
        // The inner block closes the probe and frees the port before the first copy wants it. Were
        // the port taken, the first copy could not play the host.
        QTcpServer probe;
        QVERIFY2(probe.listen(QHostAddress::Any, 15233), "another program holds port 15233");
    }
    startServer();
    if (QTest::currentTestFailed())
        return;
    startCopy(first, QPoint(0, 0));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(windowName(first.window), QStringLiteral("Plintra"));
    startCopy(second, QPoint(500, 0));
    if (QTest::currentTestFailed())
        return;
    // The first copy has the port; the second says so in its caption.
    QVERIFY2(windowName(second.window).startsWith(QStringLiteral("Err ")), qPrintable(windowName(second.window)));

    // The second copy connects through its menu and the connect box.
    click(second, MenuButton);
    // The board window and the opened menu make two; the key below must not be sent before the
    // menu is there.
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(second).size() == 2, ToolTimeoutMs);
    key(QStringLiteral("a"));
    QStringList box;
    QTRY_VERIFY_WITH_TIMEOUT((box = visibleWindows(second, QStringLiteral("^Anslut$"))).size() == 1, ToolTimeoutMs);
    bool ok = false;
    tool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), box.first()}, &ok);
    // Selects what the box already holds, so that the typed address replaces it.
    key(QStringLiteral("ctrl+a"));
    tool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("127.0.0.1")}, &ok);
    QVERIFY(ok);
    key(QStringLiteral("Return"));
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(second, QStringLiteral("^Anslut$")).isEmpty(), ToolTimeoutMs);

    // Who moves first was drawn by the first copy: offer the first cell to
    // both until one of them takes it.
    const QList<QPoint> cells{{3, 17}, {20, 5}, {4, 17}, {21, 5}};
    // The 4 pixels move the click off the cell's corner: cell (3, 17) gives (9 + 3 * TileSize, 9 +
    // 17 * TileSize) inside the window.
    const auto cellPoint = [](QPoint cell) { return BoardOrigin + cell * TileSize + QPoint(4, 4); };
    const Copy* mover = nullptr;
    QDeadlineTimer deadline(ToolTimeoutMs);
    while (!mover && !deadline.hasExpired()) {
        for (const Copy* side : {&first, &second}) {
            click(*side, cellPoint(cells[0]));
            if (QTest::currentTestFailed())
                return;
            QDeadlineTimer settle(500);
            while (!mover && !settle.hasExpired()) {
                // One picture serves both boards, and both are examined whichever side was
                // clicked, so a stone that appears late, during the other side's turn to try, is
                // still credited to its owner.
                const QImage shot = screenshot();
                if (tileOnScreen(shot, first, cells[0].x(), cells[0].y()) == Tile::Own)
                    mover = &first;
                else if (tileOnScreen(shot, second, cells[0].x(), cells[0].y()) == Tile::Own)
                    mover = &second;
                else
                    QTest::qWait(50);
            }
            if (mover)
                break;
        }
    }
    QVERIFY2(mover, "neither copy took the first move");

    // From there the turn passes with every stone.
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const Copy& other = mover == &first ? second : first;
        const QPoint cell = cells[i];
        // The first stone already lies there from the search for the starter.
        if (i > 0)
            click(*mover, cellPoint(cell));
        QTRY_VERIFY_WITH_TIMEOUT(shows(*mover, cell.x(), cell.y(), Tile::Own), ToolTimeoutMs);
        // Waiting for the partner's screen also makes sure the stone has arrived before that side
        // clicks in the next round.
        QTRY_VERIFY_WITH_TIMEOUT(shows(other, cell.x(), cell.y(), Tile::Opponent), ToolTimeoutMs);
        mover = &other;
    }

    // Both screens, stone by stone, and an empty cell between them.
    const QImage shot = screenshot();
    const Copy& began = mover == &first ? first : second;  // four moves: the starter moves next
    const Copy& answered = &began == &first ? second : first;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const bool byStarter = i % 2 == 0;
        QCOMPARE(tileOnScreen(shot, began, cells[i].x(), cells[i].y()), byStarter ? Tile::Own : Tile::Opponent);
        QCOMPARE(tileOnScreen(shot, answered, cells[i].x(), cells[i].y()), byStarter ? Tile::Opponent : Tile::Own);
    }
    QCOMPARE(tileOnScreen(shot, first, 10, 10), Tile::Empty);
    QCOMPARE(tileOnScreen(shot, second, 10, 10), Tile::Empty);
}

QTEST_MAIN(RealWindowsTest)
#include "real_windows_test.moc"
