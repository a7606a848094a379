// SPDX-License-Identifier: GPL-3.0-or-later
// How long a game window takes to answer the host's hello, over loopback:
// the bench plays the host against a window that connected to it, sends
// "1<name>" and waits for the "2<name>" reply, thousands of times. Between
// two hellos it restarts the game as a host does ("6", the window's "7") and
// sends the draw ("4"); only the hello and its reply are timed. Measured in
// the same run, on the same event loop and alternating with it: a plain echo
// between two Qt sockets, the floor that any answer over loopback costs.
// Every wait is bounded: a window that does not answer ends the bench.
//
//   hello_roundtrip [round trips] [first port]

#include "window/main_window.h"
#include "support/port_block.h"
#include "support/window_probe.h"
#include "support/test_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int WarmUpRounds = 200;
// Far longer than any answer over loopback takes, even with every core busy.
constexpr qint64 AnswerWithinMs = 10'000;

QTcpSocket* acceptOne(QTcpServer& server)
{
    QElapsedTimer waited;
    waited.start();
    while (!server.hasPendingConnections() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QTcpSocket* socket = server.nextPendingConnection();
    if (socket)
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return socket;
}

// Sends `message` and runs the event loop until `reply` is back; -1 when it
// does not come, or something else does.
qint64 roundTrip(QTcpSocket& socket, const QByteArray& message, const QByteArray& reply)
{
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    socket.write(message);
    socket.flush();
    while (received.size() < reply.size()) {
        if (clock.elapsed() > AnswerWithinMs)
            return -1;
        if (socket.bytesAvailable() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        received += socket.readAll();
    }
    return received == reply ? clock.nsecsElapsed() : -1;
}

// What a host does between two games: the restart request, answered with
// RestartReady, after which a hello is due again.
bool restart(QTcpSocket& guest)
{
    return roundTrip(guest, "6", "7") >= 0;
}

// The host's draw, which the guest takes without an answer: sent, and waited
// for until the window shows it (the draw alternates, so that each one shows).
bool sendDraw(QTcpSocket& guest, MainWindow& window, int round)
{
    const auto hostStarts = std::uint8_t(round % 2);
    guest.write(hostStarts == 1 ? "41" : "40");
    guest.flush();
    QElapsedTimer waited;
    waited.start();
    while (WindowProbe(window).state().hostStarts != hostStarts) {
        if (waited.elapsed() > AnswerWithinMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

struct Figures {
    double median;
    double p99;
};

Figures figures(std::vector<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    const auto at = [&](double share) {
        return double(nanoseconds[std::size_t(share * double(nanoseconds.size() - 1))]) / 1000.0;
    };
    return {at(0.5), at(0.99)};
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    PortBlock ports{TestPorts::NetHelloRoundtrip};
    const auto port = quint16(argc > 2 ? std::atoi(argv[2]) : ports.next());
    const auto echoPort = quint16(argc > 2 ? port + 1 : ports.next());

    // The window connects out to the bench, which is the host.
    QTcpServer host;
    QTcpServer echoServer;
    if (!host.listen(QHostAddress::Any, port) || !echoServer.listen(QHostAddress::LocalHost, echoPort)) {
        std::fprintf(stderr, "ports %u and %u are taken\n", unsigned(port), unsigned(echoPort));
        return 1;
    }
    QTemporaryDir folder;
    WindowOptions options = testWindowOptions(folder.path(), port);
    auto* window = new MainWindow(options);
    WindowProbe(*window).stateForSetUp().playerName = QStringLiteral("Bench");
    WindowProbe(*window).windowStateForSetUp().peerAddress = QStringLiteral("127.0.0.1");
    window->ConnectToPeer();
    QTcpSocket* guest = acceptOne(host);

    QTcpSocket echoClient;
    echoClient.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    echoClient.connectToHost(QHostAddress::LocalHost, echoPort);
    QTcpSocket* echo = acceptOne(echoServer);
    if (!guest || !echo || !echoClient.waitForConnected(5000)) {
        std::fprintf(stderr, "could not connect\n");
        return 1;
    }
    QObject::connect(echo, &QTcpSocket::readyRead, echo, [echo] {
        echo->write(echo->readAll());
        echo->flush();
    });
    QElapsedTimer waited;
    waited.start();
    while (!WindowProbe(*window).state().connected && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    const QByteArray hello("1Host");
    const QByteArray guestHello("2Bench");
    std::vector<qint64> game;
    std::vector<qint64> floor;
    game.reserve(std::size_t(rounds));
    floor.reserve(std::size_t(rounds));
    // The window starts with a hello due; after that, each hello follows a restart.
    WindowProbe(*window).stateForSetUp().hostStarts = 1;
    for (int i = 0; i < WarmUpRounds + rounds; ++i) {
        if (i > 0 && !restart(*guest)) {
            std::fprintf(stderr, "round %d: the window did not answer the restart request\n", i);
            return 1;
        }
        const qint64 gameTime = roundTrip(*guest, hello, guestHello);
        const qint64 echoTime = roundTrip(echoClient, hello, hello);
        if (gameTime < 0 || echoTime < 0) {
            std::fprintf(stderr, "round %d: no answer to the %s\n", i, gameTime < 0 ? "hello" : "echo");
            return 1;
        }
        if (!sendDraw(*guest, *window, i)) {
            std::fprintf(stderr, "round %d: the window did not take the draw\n", i);
            return 1;
        }
        if (i >= WarmUpRounds) {
            game.push_back(gameTime);
            floor.push_back(echoTime);
        }
    }
    if (WindowProbe(*window).state().opponentName != QStringLiteral("Host")) {
        std::fprintf(stderr, "the window did not take the hello\n");
        return 1;
    }

    const Figures hostHello = figures(game);
    const Figures echoFloor = figures(floor);
    std::printf("round trips: %d (after %d to warm up)\n", rounds, WarmUpRounds);
    std::printf("HostHello -> GuestHello: median %8.1f us   p99 %8.1f us\n", hostHello.median, hostHello.p99);
    std::printf("plain TCP echo (floor):  median %8.1f us   p99 %8.1f us\n", echoFloor.median, echoFloor.p99);
    std::printf("median ratio: %.2f (aim: at most 1.5)\n", hostHello.median / echoFloor.median);
    delete window;
    return 0;
}
