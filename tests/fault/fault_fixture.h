// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the fault tests share: a partner process to kill, a window on a port
// of its own, a probe that shows the window listens again, and clicks.

#include "net/game_socket.h"
#include "support/board_probe.h"
#include "support/intro_file.h"
#include "support/raw_partner.h"
#include "support/test_window.h"
#include "support/wire.h"
#include "window/main_window.h"
#include "window/picture_box.h"
#include "support/window_probe.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace fault {

// Intro frames with one own stone moving along row 0: frame f has it in column f.
inline std::uint8_t stoneAlongRowZero(int frame, int x, int y)
{
    return frame > 0 && x == frame % BoardSize && y == 0 ? 1 : 0;
}

// Runs a program, its output on the test's own, for at most boundMs; true
// when it ended by itself with code 0.
inline bool runBounded(const QString& program, const QStringList& arguments, int boundMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    return process.waitForFinished(boundMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// One firewall command, its words parted by single spaces.
inline bool nftBounded(const QString& command, int boundMs)
{
    return runBounded(QStringLiteral("nft"), command.split(u' '), boundMs);
}

// The bound on waits for a partner process to start and connect or listen: a
// machine with every core busy may take seconds to start one.
inline constexpr int PeerStartMs = 30000;

// A partner in a process of its own (fault_peer), to be killed at will.
class PeerProcess {
public:
    PeerProcess() { QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { readLines(); }); }
    ~PeerProcess() { kill(); }

    // "listen" or "connect"; waits until a listening peer listens.
    void start(const char* mode, quint16 port)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(FAULT_PEER_PATH), {QString::fromLatin1(mode), QString::number(port)});
        QVERIFY(process.waitForStarted(PeerStartMs));
        if (qstrcmp(mode, "listen") == 0)
            QTRY_VERIFY_WITH_TIMEOUT(listening, PeerStartMs);
    }
    void send(QByteArrayView bytes) { process.write("send " + bytes.toByteArray().toHex() + "\n"); }
    void reset() { process.write("reset\n"); process.waitForFinished(5000); }
    void kill()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();  // SIGKILL
        process.waitForFinished(5000);
    }
    bool running() const { return process.state() != QProcess::NotRunning; }
    // Blocks, without an event loop, until the peer reports "connected"
    // (onConnected then runs inside this call) or ends; whether it connected.
    bool waitForConnected(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!connected && running() && process.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        return connected;
    }

    // Runs inside whatever event loop reads the peer's "connected".
    std::function<void()> onConnected;

    bool listening = false;
    bool connected = false;
    bool closed = false;
    QByteArray received;  // everything read, in order

private:
    void readLines()
    {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line == "listening")
                listening = true;
            else if (line == "connected") {
                connected = true;
                if (onConnected)
                    onConnected();
            }
            else if (line == "closed")
                closed = true;
            else if (line.startsWith("got "))
                received += QByteArray::fromHex(line.sliced(4));
        }
    }

    QProcess process;
};

struct WindowUnderTest {
    QTemporaryDir folder;
    QPointer<MainWindow> window;
    int framesShown = 0;
    // Runs inside the intro, after each frame it shows.
    std::function<void(int framesShown)> onFrame;
    // In place of the intro's wait for the next frame, when set.
    std::function<void(std::chrono::steady_clock::time_point deadline)> frameWait;
    PartnerPatience patience;

    // `random` decides the host's draw: below 0.5 the guest moves first.
    // Without intro frames, the (empty) start-up intro is over on return.
    void open(quint16 port, double random = 0.75, int introFrames = 0)
    {
        QVERIFY(folder.isValid());
        if (introFrames > 0)
            QVERIFY(writeIntroFile(folder.path(), introOfFrames(introFrames, stoneAlongRowZero)));
        WindowOptions options = testWindowOptions(folder.path(), port, [random] { return random; });
        options.patience = patience;
        options.frameWait = frameWait;
        options.frameShown = [this](std::uint8_t) {
            ++framesShown;
            if (onFrame)
                onFrame(framesShown);
        };
        window = new MainWindow(options);
        window->show();
        if (introFrames == 0)
            QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe(*window).tmrStart()->isActive(), 5000);
    }
    ~WindowUnderTest()
    {
        if (window)
            delete window.data();
    }
    MainWindow* operator->() const { return window.data(); }
    MainWindow& operator*() const { return *window; }
};

// A left click in the middle of cell (x, y) of the window's board.
inline void click(MainWindow* window, std::uint8_t x, std::uint8_t y)
{
    QTest::mouseClick(WindowProbe(*window).pctBild(), Qt::LeftButton, {}, QPoint(x * TileSize + 4, y * TileSize + 4));
}

// The window listens: a partner that connects is greeted with HostHello, and
// leaves again. The window then goes back to listening.
inline void expectListening(MainWindow* window, quint16 port)
{
    QTcpSocket probe;
    // The window may still be finishing the handler that ends with listening.
    QElapsedTimer waited;
    waited.start();
    while (probe.state() != QAbstractSocket::ConnectedState && waited.elapsed() < 5000) {
        if (probe.state() == QAbstractSocket::UnconnectedState)
            probe.connectToHost(QHostAddress::LocalHost, port);
        QTest::qWait(10);
    }
    QCOMPARE(probe.state(), QAbstractSocket::ConnectedState);
    QByteArray greeting;
    QTRY_VERIFY_WITH_TIMEOUT((greeting += probe.readAll()).startsWith('1'), 5000);
    QVERIFY(WindowProbe(*window).state().isHost);
    QVERIFY(WindowProbe(*window).state().connected);
    probe.close();
    QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe(*window).state().connected, 5000);
}

// After a lost connection: reset, and listening again. An intro played by the
// close handler leaves its last frame on the board.
inline void expectResetAndListening(MainWindow* window, quint16 port, bool introPlayed = false)
{
    QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe(*window).state().connected, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(window->logText().endsWith(QStringLiteral("\r\nEj ansluten.")), 5000);
    QVERIFY(!WindowProbe(*window).tmrBlink()->isActive());
    QVERIFY(!WindowProbe(*window).state().isHost);
    if (!introPlayed)
        QVERIFY(boardIsEmpty(*window));
    QCOMPARE(WindowProbe(*window).lblStatus()->text(), QString());
    expectListening(window, port);
}

} // namespace fault
