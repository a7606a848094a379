// SPDX-License-Identifier: GPL-3.0-or-later
// A partner that storms the game window over loopback, each storm against
// its aim and against its floor in the same run, the same bytes read and
// answered by a plain Qt socket:
//
//   "6"    1 MB of RestartRequest, each answered with RestartReady   <= 5 s
//   "7"    1 MB of RestartReady, each answered with HostHello        <= 5 s
//   moves  100,000 moves, written as fast as loopback takes them     <= 5 s
//
// and during each storm a click on the menu button every 200 ms, posted
// through the event queue as a real click comes, until the menu is about to
// show: <= 100 ms at worst, against the same clicks on the window at rest.
// And a partner that sends RestartReady but never reads the window's
// answers: the window's resident memory before, at worst and after.
//
//   storm_bench [6|7|moves|neverreads]...   (default: all four)
//
// Exit code 1 when an aim is missed.
#include "net/game_socket.h"
#include "support/port_block.h"
#include "support/raw_partner.h"
#include "support/resident_memory.h"
#include "support/menu_clicker.h"
#include "support/test_window.h"
#include "support/wait_for.h"
#include "support/window_probe.h"
#include "support/wire.h"
#include "window/main_window.h"
#include "window/picture_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace {

constexpr qint64 StormFloorMs = 5000;
constexpr qint64 MenuFloorMs = 100;
constexpr int MenuClickEveryMs = 200;
constexpr qsizetype StormBytes = 1'000'000;
constexpr int Moves = 100'000;
constexpr int WaitMs = 5000;

struct GameWindow {
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;

    explicit GameWindow(quint16 port)
    {
        window = std::make_unique<MainWindow>(testWindowOptions(folder.path(), port, [] { return 0.75; }));
        window->show();
        waitFor([this] { return !WindowProbe(*window).tmrStart()->isActive(); }, WaitMs);
    }
};

// A value against its aim and against its floor, the same work done in this run
// by a plain Qt socket (for a storm) or by the window at rest (for the menu).
bool aimMet(const char* what, qint64 value, qint64 floor, qint64 aim, const char* unit)
{
    const bool met = value <= aim;
    std::printf("  %-26s %8lld %s   floor %6lld %s   ratio %7.1f   (aim <= %lld %s) %s\n", what,
                qlonglong(value), unit, qlonglong(floor), unit, double(value) / double(std::max<qint64>(floor, 1)),
                qlonglong(aim), unit, met ? "ok" : "MISSED");
    return met;
}

// The floor under a storm: a plain Qt socket in this event loop that reads
// everything and answers each byte with one `answer` byte (none when 0).
class PlainAnswerer {
public:
    PlainAnswerer(quint16 port, char answer)
        : answer(answer)
    {
        server.listen(QHostAddress::LocalHost, port);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this] {
                const QByteArray bytes = socket->readAll();
                received += bytes.size();
                if (this->answer != 0)
                    socket->write(QByteArray(bytes.size(), this->answer));
            });
        });
    }

    QTcpServer server;
    QTcpSocket* socket = nullptr;
    char answer;
    qint64 received = 0;
};

struct StormResult {
    bool handled = false;
    qint64 ms = 0;
};

// Writes `storm` to whatever listens on `port` and waits until it is handled:
// until `answers` answers (bytes `answer`) have come back, or, with none to
// count, until `busy` says nothing is left unread.
StormResult pushStorm(quint16 port, const QByteArray& storm, char answer, qint64 answers,
                      const std::function<bool()>& ready, const std::function<bool(int partner)>& busy,
                      MenuClicker* menu)
{
    const RawPartner partner(port);
    if (!partner.connectedOk || !waitFor(ready, WaitMs)) {
        std::printf("  the connection was not taken\n");
        return {};
    }
    QTest::qWait(50);
    partner.countArriving(0, 100);  // the greeting

    std::atomic<bool> written = false;
    std::atomic<qint64> answered = 0;
    std::atomic<bool> draining = true;
    QElapsedTimer clock;
    clock.start();
    std::thread writer([&] {
        partner.write(storm);
        written = true;
    });
    std::thread drain([&] {
        while (draining)
            answered += partner.countArriving(answer, 5);
    });
    if (menu)
        menu->start();
    const auto stormGoingOn = [&] {
        if (answers > 0)
            return answered < answers;
        int unsent = 0;
        ::ioctl(partner.fd, SIOCOUTQ, &unsent);
        return !written || unsent > 0 || busy(partner.fd);
    };
    while (stormGoingOn() && clock.elapsed() < 300'000)
        QTest::qWait(1);
    StormResult result{!stormGoingOn(), clock.elapsed()};
    if (menu)
        menu->stop();
    if (!result.handled)
        ::shutdown(partner.fd, SHUT_RDWR);
    writer.join();
    draining = false;
    drain.join();
    if (!result.handled)
        std::printf("  not worked through within 300 s\n");
    return result;
}

// The menu's answer time on a window with nothing to do.
qint64 menuAtRest(MainWindow& window)
{
    MenuClicker menu(window, MenuClickEveryMs);
    menu.start();
    QTest::qWait(5 * MenuClickEveryMs + 50);
    menu.stop();
    return menu.worstMs;
}

// The storm against the plain socket first, then against a fresh window.
bool runStorm(const char* name, PortBlock& ports, const QByteArray& storm, char answer, qint64 answers)
{
    std::printf("%s\n", name);
    std::fflush(stdout);
    StormResult floor;
    {
        const quint16 floorPort = ports.next();
        PlainAnswerer plain(floorPort, answer);
        floor = pushStorm(floorPort, storm, answer, answers, [&] { return plain.socket != nullptr; },
                          [&](int) { return plain.received < storm.size(); }, nullptr);
    }
    const quint16 port = ports.next();
    GameWindow game(port);
    const qint64 menuFloor = menuAtRest(*game.window);
    MenuClicker menu(*game.window, MenuClickEveryMs);
    const StormResult result = pushStorm(port, storm, answer, answers,
                                         [&] { return WindowProbe(*game.window).state().connected; },
                                         [&](int) { return bytesNotYetHandled(*game.window) > 0; }, &menu);
    std::printf("  %-26s %8d\n", "menu clicks answered", menu.answered);
    const bool stormOk = aimMet("worked through in", result.ms, floor.ms, StormFloorMs, "ms");
    const bool menuOk = aimMet("menu opened at worst in", menu.worstMs, menuFloor, MenuFloorMs, "ms");
    return floor.handled && result.handled && stormOk && menuOk;
}

QByteArray times(char unit, qsizetype count)
{
    return QByteArray(count, unit);
}

QByteArray moveStorm()
{
    QByteArray bytes;
    bytes.reserve(Moves * 3);
    for (int i = 0; i < Moves; ++i) {
        bytes += moveBytes(std::uint8_t(i % 32), std::uint8_t(i / 32 % 32));
    }
    return bytes;
}

// A partner that sends RestartReady and never reads: each is answered with a
// HostHello that carries a long name.
bool runNeverReads(quint16 port)
{
    constexpr int Sends = 20'000;
    constexpr int NameLength = 1000;
    std::printf("partner that never reads (%d RestartReady, answers of %d bytes)\n", Sends, NameLength + 1);
    GameWindow game(port);
    WindowProbe(*game.window).stateForSetUp().playerName = QString(NameLength, u'n');
    const RawPartner partner(port, 4096);
    if (!waitFor([&] { return WindowProbe(*game.window).state().connected; }, WaitMs)) {
        std::printf("  the window did not take the connection\n");
        return false;
    }
    QTest::qWait(100);
    const long before = residentKilobytes();
    long worst = before;
    int sent = 0;
    QElapsedTimer clock;
    clock.start();
    while (sent < Sends && WindowProbe(*game.window).state().connected && clock.elapsed() < 120'000) {
        pollfd room{partner.fd, POLLOUT, 0};
        if (::poll(&room, 1, 0) > 0 && (room.revents & POLLOUT)) {
            partner.write(QByteArray(50, '7'));
            sent += 50;
        }
        QTest::qWait(1);
        worst = std::max(worst, residentKilobytes());
    }
    const bool letGo = !WindowProbe(*game.window).state().connected;
    QTest::qWait(200);
    const long after = residentKilobytes();
    std::printf("  RestartReady sent                  %8d\n", sent);
    std::printf("  connection ended                   %8s\n", letGo ? "yes" : "no");
    std::printf("  resident memory before             %8ld KiB\n", before);
    std::printf("  resident memory at worst           %8ld KiB (+%ld)\n", worst, worst - before);
    std::printf("  resident memory after              %8ld KiB\n", after);
    return letGo;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QStringList wanted = app.arguments().mid(1);
    if (wanted.isEmpty())
        wanted = {QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("moves"), QStringLiteral("neverreads")};
    bool allMet = true;
    PortBlock ports{TestPorts::StormBench};
    for (const QString& storm : wanted) {
        if (storm == u"6")
            allMet &= runStorm("1 MB of RestartRequest (\"6\")", ports, times('6', StormBytes), '7', StormBytes);
        else if (storm == u"7")
            allMet &= runStorm("1 MB of RestartReady (\"7\")", ports, times('7', StormBytes), '1', StormBytes);
        else if (storm == u"moves")
            allMet &= runStorm("100,000 moves", ports, moveStorm(), 0, 0);
        else if (storm == u"neverreads")
            allMet &= runNeverReads(ports.next());
        std::fflush(stdout);
    }
    return allMet ? 0 : 1;
}
