// SPDX-License-Identifier: GPL-3.0-or-later
// A chat line cut by the network between two real copies of the program. The
// test moves into a network namespace of its own (as root, or it skips) and
// runs an X server of its own there; the first copy listens on the game's
// port, the second finds it taken and connects through its menu and connect
// box. On a bare loopback a write reaches the other side in one read however
// long it is, so the loopback here passes traffic through a token bucket
// (tc tbf) that holds about one segment: the segments of a long write arrive
// apart, as over a slow link. Mid-game the guest types a line with a "7"
// right past the first segment, which once read as "ready to restart" and
// wiped both boards. Both screens must keep their stones and the turn, and
// both logs the line whole.

#include "board/tiles.h"
#include "support/program_copy.h"
#include "support/skip_program.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTcpServer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>

using desktop::CommandResult;
using desktop::ProgramCopy;
using desktop::XServer;

namespace {

constexpr int TimeoutMs = 10000;
constexpr QPoint BoardOrigin(5, 5);     // the board picture in the window
constexpr QPoint MenuButton(274, 254);
constexpr QPoint InputLine(340, 255);
constexpr QPoint Log(340, 120);
const QString ClipboardArgument = QStringLiteral("--print-clipboard");
const QString GuestName = QStringLiteral("Gast");

QString namespaceTrouble;  // why no network of our own could be made; empty when it was

void enterPrivateNetwork()
{
    if (::unshare(CLONE_NEWNET) != 0)
        namespaceTrouble = QStringLiteral("no network namespace of our own (unshare: %1); run as root")
                               .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

// The payload bytes of a segment between two sockets on the loopback.
int loopbackSegmentSize()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.serverPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int mss = 0;
    socklen_t length = sizeof mss;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        ::getsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &mss, &length);
    ::close(fd);
    return mss;
}

// Letters and spaces, as many as `size`, without a digit.
QString filler(qsizetype size)
{
    QString text;
    for (qsizetype i = 0; i < size; ++i)
        text += i % 7 == 6 ? u' ' : QChar(char16_t(u'a' + i % 26));
    return text;
}

QString tileName(std::optional<Tile> tile)
{
    if (!tile)
        return QStringLiteral("no tile");
    switch (*tile) {
    case Tile::Empty: return QStringLiteral("empty");
    case Tile::Own: return QStringLiteral("own stone");
    case Tile::Opponent: return QStringLiteral("partner's stone");
    }
    return {};
}

struct Side {
    ProgramCopy copy;
    QPoint origin;
};

} // namespace

class SplitLineCopiesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lineCutMidGame_data();
    void lineCutMidGame();

private:
    bool shapeLoopback(int mtu);
    bool startSide(Side& side, QPoint position);
    CommandResult xdotool(const QStringList& arguments);
    void click(const Side& side, QPoint point);
    void typeInto(const Side& side, const QString& text);
    QStringList visibleWindows(Side& side, const QString& name = {});
    QImage screenshot();
    std::optional<Tile> tileAt(const QImage& shot, const Side& side, QPoint cell);
    QStringList logLines(const Side& side);

    QString binary;
    std::unique_ptr<XServer> server;
    QTemporaryDir shots;
};

void SplitLineCopiesTest::initTestCase()
{
    if (!namespaceTrouble.isEmpty())
        skipProgram(namespaceTrouble);
    binary = qEnvironmentVariable("PLINTRA_BINARY");
    QVERIFY2(QFile::exists(binary), "PLINTRA_BINARY names no program");
    for (const char* program : {"Xvfb", "xdotool", "import", "ip", "tc"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            skipProgram(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program)));
    if (!shapeLoopback(1500))
        skipProgram(QStringLiteral("the loopback of the namespace takes no token bucket (tc qdisc tbf)"));
    server = std::make_unique<XServer>();
    QVERIFY2(server->isUp(), "Xvfb did not start");
}

// The loopback at `mtu`, passing at most one full segment at once: the bucket
// holds a frame of the MTU and 32 bytes more, and fills at 1,000 bytes a
// second, so that the rest of a long write follows some 50 ms or more later.
bool SplitLineCopiesTest::shapeLoopback(int mtu)
{
    const auto ran = [](const QStringList& arguments) {
        const CommandResult done = desktop::runCommand(arguments.first(), arguments.mid(1));
        if (!done.finished || done.exitCode != 0)
            qWarning("%s: %s", qPrintable(arguments.join(u' ')), done.output.constData());
        return done.finished && done.exitCode == 0;
    };
    return ran({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                QStringLiteral("up"), QStringLiteral("mtu"), QString::number(mtu)})
        && ran({QStringLiteral("tc"), QStringLiteral("qdisc"), QStringLiteral("replace"), QStringLiteral("dev"),
                QStringLiteral("lo"), QStringLiteral("root"), QStringLiteral("tbf"), QStringLiteral("rate"),
                QStringLiteral("8kbit"), QStringLiteral("burst"), QString::number(mtu + 14 + 32),
                QStringLiteral("latency"), QStringLiteral("30s")});
}

CommandResult SplitLineCopiesTest::xdotool(const QStringList& arguments)
{
    return server->run(QStringLiteral("xdotool"), arguments);
}

bool SplitLineCopiesTest::startSide(Side& side, QPoint position)
{
    const QString window = side.copy.start(*server, binary, server->environment());
    if (window.isEmpty()) {
        qWarning("no window; the copy wrote: %s", qPrintable(side.copy.output()));
        return false;
    }
    // Both open centred, one over the other; side by side, both can be seen.
    xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window, QString::number(position.x()),
             QString::number(position.y())});
    side.origin = position;
    return true;
}

void SplitLineCopiesTest::click(const Side& side, QPoint point)
{
    const QPoint at = side.origin + point;
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), side.copy.window});
    // No --sync: it waits for the pointer to move, which it does not when it
    // is there already. The server takes the click after the move all the same.
    const CommandResult done = xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                                        QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY2(done.finished && done.exitCode == 0, done.output.constData());
}

// Types into the input line and sends it with Enter.
void SplitLineCopiesTest::typeInto(const Side& side, const QString& text)
{
    click(side, InputLine);
    const CommandResult typed = xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), text});
    QVERIFY2(typed.finished && typed.exitCode == 0, typed.output.constData());
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
}

QStringList SplitLineCopiesTest::visibleWindows(Side& side, const QString& name)
{
    QStringList arguments{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(side.copy.process.processId())};
    if (!name.isEmpty())
        arguments << QStringLiteral("--name") << name;
    return QString::fromLatin1(xdotool(arguments).output).split(u'\n', Qt::SkipEmptyParts);
}

QImage SplitLineCopiesTest::screenshot()
{
    return server->screenshot(QStringLiteral("root"), shots.filePath(QStringLiteral("shot.png")));
}

std::optional<Tile> SplitLineCopiesTest::tileAt(const QImage& shot, const Side& side, QPoint cell)
{
    const QPoint corner = side.origin + BoardOrigin + cell * TileSize;
    for (const Tile tile : {Tile::Empty, Tile::Own, Tile::Opponent}) {
        bool same = true;
        for (int row = 0; row < TileSize && same; ++row)
            for (int column = 0; column < TileSize && same; ++column)
                same = shot.valid(corner + QPoint(column, row))
                    && (shot.pixel(corner + QPoint(column, row)) & 0xFFFFFF) == (tilePixel(tile, column, row) & 0xFFFFFF);
        if (same)
            return tile;
    }
    return std::nullopt;
}

// The side's log as a player copies it: a click into it, Ctrl+A, Ctrl+C. This
// test program, started once more, reads the clipboard from the X server.
QStringList SplitLineCopiesTest::logLines(const Side& side)
{
    click(side, Log);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
    const CommandResult read = desktop::runCommand(QCoreApplication::applicationFilePath(), {ClipboardArgument},
                                                   server->environment(), {}, TimeoutMs);
    return QString::fromUtf8(read.output).split(u'\n');
}

void SplitLineCopiesTest::lineCutMidGame_data()
{
    QTest::addColumn<int>("mtu");
    QTest::newRow("MTU 1280") << 1280;
    QTest::newRow("MTU 1500") << 1500;
}

void SplitLineCopiesTest::lineCutMidGame()
{
    QFETCH(int, mtu);
    QVERIFY(shapeLoopback(mtu));
    const int segment = loopbackSegmentSize();
    QVERIFY2(segment > 1000 && segment < mtu - 40, qPrintable(QString::number(segment)));

    Side host;
    Side guest;
    QVERIFY(startSide(host, QPoint(0, 0)));
    QVERIFY(startSide(guest, QPoint(500, 0)));
    // The first copy has the game's port; the second says so in its caption.
    QVERIFY(xdotool({QStringLiteral("getwindowname"), guest.copy.window}).output.startsWith("Err "));

    typeInto(guest, QStringLiteral("/namn ") + GuestName);
    QTRY_VERIFY_WITH_TIMEOUT(logLines(guest).contains(QStringLiteral("Ditt namn är nu ") + GuestName), TimeoutMs);

    click(guest, MenuButton);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(guest).size(), 2, TimeoutMs);
    xdotool({QStringLiteral("key"), QStringLiteral("a")});
    QStringList box;
    QTRY_COMPARE_WITH_TIMEOUT((box = visibleWindows(guest, QStringLiteral("^Anslut$"))).size(), 1, TimeoutMs);
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box.first()});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), QStringLiteral("127.0.0.1")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(guest, QStringLiteral("^Anslut$")).isEmpty(), TimeoutMs);

    // The host drew who begins: offer the first cell to both until one takes it.
    const QList<QPoint> cells{{3, 17}, {20, 5}, {4, 17}, {21, 5}, {5, 17}};
    const auto cellPoint = [](QPoint cell) { return BoardOrigin + cell * TileSize + QPoint(4, 4); };
    Side* mover = nullptr;
    for (QDeadlineTimer deadline(TimeoutMs); !mover && !deadline.hasExpired();) {
        for (Side* side : {&host, &guest}) {
            click(*side, cellPoint(cells[0]));
            if (QTest::qWaitFor([&] { return tileAt(screenshot(), *side, cells[0]) == Tile::Own; }, 1000)) {
                mover = side;
                break;
            }
        }
    }
    QVERIFY2(mover, "neither copy took the first move");
    const Side* began = mover;
    const auto play = [&](qsizetype i) {
        Side* other = mover == &host ? &guest : &host;
        if (i > 0)
            click(*mover, cellPoint(cells[i]));
        QTRY_VERIFY_WITH_TIMEOUT(tileAt(screenshot(), *mover, cells[i]) == Tile::Own, TimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(tileAt(screenshot(), *other, cells[i]) == Tile::Opponent, TimeoutMs);
        mover = other;
    };
    for (qsizetype i = 0; i < 4; ++i) {
        play(i);
        if (QTest::currentTestFailed())
            return;
    }

    // "3Gast> " and the text up to the segment size go in the first segment;
    // the next starts with the "7".
    const QString text = filler(segment - 1 - GuestName.size() - 2) + QStringLiteral("7 st");
    QElapsedTimer typing;
    typing.start();
    typeInto(guest, text);
    qInfo("a line of %lld characters, cut after %d bytes; typed in %lld ms", qlonglong(text.size()), segment,
          qlonglong(typing.elapsed()));
    // The host logs what each read brings of the line as a line of its own.
    const QString line = GuestName + QStringLiteral("> ") + text;
    const QString beforeCut = line.first(segment - 1);
    const QString afterCut = line.sliced(segment - 1);
    QStringList hostLog;
    const bool whole = QTest::qWaitFor([&] { return (hostLog = logLines(host)).join(QString()).contains(line); },
                                       TimeoutMs);

    // Both screens keep the four stones, and the turn is still the starter's:
    // the fifth stone shows on both.
    const QImage shot = screenshot();
    for (const Side* side : {&host, &guest})
        for (qsizetype i = 0; i < 4; ++i) {
            const Tile stone = (side == began) == (i % 2 == 0) ? Tile::Own : Tile::Opponent;
            const std::optional<Tile> shown = tileAt(shot, *side, cells[i]);
            QVERIFY2(shown == stone, qPrintable(QStringLiteral("%1, cell (%2, %3): %4, not %5")
                                                    .arg(side == &host ? u"host" : u"guest")
                                                    .arg(cells[i].x()).arg(cells[i].y())
                                                    .arg(tileName(shown), tileName(stone))));
        }
    play(4);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(whole, qPrintable(QStringLiteral("the host's log ends: ") + hostLog.join(u'|').right(200)));
    QVERIFY2(hostLog.indexOf(afterCut) == hostLog.indexOf(beforeCut) + 1, "the network did not cut the line");
    QVERIFY(logLines(guest).contains(line));
}

int main(int argc, char** argv)
{
    if (argc == 2 && QString::fromLocal8Bit(argv[1]) == ClipboardArgument) {
        QGuiApplication app(argc, argv);
        const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
        return std::fwrite(text.data(), 1, std::size_t(text.size()), stdout) == std::size_t(text.size()) ? 0 : 1;
    }
    enterPrivateNetwork();
    QGuiApplication app(argc, argv);
    SplitLineCopiesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "split_line_copies_test.moc"
