// SPDX-License-Identifier: GPL-3.0-or-later
// The partner's process dies (SIGKILL) or resets the connection in every phase
// of a game; the window must reset itself and listen again.
#include "fault_fixture.h"
#include "support/port_block.h"
#include "support/window_probe.h"

#include <chrono>
#include <thread>

using namespace fault;

namespace {

enum class Phase { BeforeHelloAsHost, BeforeHelloAsGuest, MidGame, LineFlashing, RestartAsHost, RestartAsGuest };
enum class Ending { Killed, Reset };

} // namespace

Q_DECLARE_METATYPE(Phase)
Q_DECLARE_METATYPE(Ending)

class PartnerKilledTest : public QObject {
    Q_OBJECT

private:
    // One port per row, so that rows never meet an earlier row's connection.
    PortBlock ports{TestPorts::PartnerKilled};

    // The partner connects to the window, which is host and moves first.
    void connectAsHost(WindowUnderTest& w, PeerProcess& peer, quint16 port)
    {
        w.open(port, 0.75);
        peer.start("connect", port);
        QTRY_VERIFY_WITH_TIMEOUT(peer.connected && WindowProbe(*w).state().connected && WindowProbe(*w).state().isHost, PeerStartMs);
    }

    // The window connects to the partner; its own listening failed, since
    // the partner holds the port.
    void connectAsGuest(WindowUnderTest& w, PeerProcess& peer, quint16 port)
    {
        peer.start("listen", port);
        w.open(port);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Err ")));
        WindowProbe(*w).windowStateForSetUp().peerAddress = QStringLiteral("127.0.0.1");
        w->ConnectToPeer();
        QTRY_VERIFY_WITH_TIMEOUT(peer.connected && WindowProbe(*w).state().connected && !WindowProbe(*w).state().isHost, PeerStartMs);
    }

    void playFirstMovesAsHost(WindowUnderTest& w, PeerProcess& peer)
    {
        QTRY_VERIFY_WITH_TIMEOUT(peer.received.startsWith('1'), 5000);
        peer.send("2Peer");
        QTRY_VERIFY_WITH_TIMEOUT(peer.received.endsWith("41"), 5000);
        QVERIFY(WindowProbe(*w).state().myTurn);
        click(w.window, 3, 3);
        QTRY_VERIFY_WITH_TIMEOUT(peer.received.endsWith(moveBytes(3, 3)), 5000);
        peer.send(moveBytes(10, 10));
        QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(*w).state().myTurn, 5000);
        QCOMPARE(WindowProbe(*w).state().board(10, 10), OpponentStone);
    }

    // The partner lays five in a column; the window has lost and flashes the line.
    void loseGame(WindowUnderTest& w, PeerProcess& peer)
    {
        for (std::uint8_t y = 0; y < 5; ++y)
            peer.send(moveBytes(20, y));
        QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(*w).lblStatus()->text() == QStringLiteral("Du har förlorat!"), 5000);
        QVERIFY(WindowProbe(*w).tmrBlink()->isActive());
    }

    void reachPhase(Phase phase, WindowUnderTest& w, PeerProcess& peer, quint16 port)
    {
        switch (phase) {
        case Phase::BeforeHelloAsHost:
            connectAsHost(w, peer, port);
            break;
        case Phase::BeforeHelloAsGuest:
            connectAsGuest(w, peer, port);
            break;
        case Phase::MidGame:
            connectAsHost(w, peer, port);
            playFirstMovesAsHost(w, peer);
            break;
        case Phase::LineFlashing:
            connectAsHost(w, peer, port);
            playFirstMovesAsHost(w, peer);
            loseGame(w, peer);
            break;
        case Phase::RestartAsHost:
            connectAsHost(w, peer, port);
            playFirstMovesAsHost(w, peer);
            loseGame(w, peer);
            // Nine blink ticks later the window asks for the next game.
            QTRY_VERIFY_WITH_TIMEOUT(peer.received.endsWith('6'), 5000);
            break;
        case Phase::RestartAsGuest:
            connectAsGuest(w, peer, port);
            peer.send("1Peer");
            QTRY_VERIFY_WITH_TIMEOUT(peer.received == "2", 5000);
            peer.send("40");
            QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(*w).state().myTurn, 5000);
            loseGame(w, peer);
            peer.send("6");
            QTRY_VERIFY_WITH_TIMEOUT(peer.received.endsWith('7'), 5000);
            QVERIFY(boardIsEmpty(*w.window));
            break;
        }
    }

private slots:
    void partnerLost_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<quint16>("port");
        const std::pair<const char*, Phase> phases[] = {
            {"before the first hello, as host", Phase::BeforeHelloAsHost},
            {"before the first hello, as guest", Phase::BeforeHelloAsGuest},
            {"mid-game", Phase::MidGame},
            {"while the line flashes", Phase::LineFlashing},
            {"restart handshake, as host", Phase::RestartAsHost},
            {"restart handshake, as guest", Phase::RestartAsGuest},
        };
        for (const auto& [name, phase] : phases) {
            QTest::addRow("killed %s", name) << phase << Ending::Killed << ports.next();
            QTest::addRow("reset %s", name) << phase << Ending::Reset << ports.next();
        }
    }

    void partnerLost()
    {
        QFETCH(Phase, phase);
        QFETCH(Ending, ending);
        QFETCH(quint16, port);
        WindowUnderTest w;
        PeerProcess peer;
        reachPhase(phase, w, peer, port);
        if (QTest::currentTestFailed())
            return;

        if (ending == Ending::Killed)
            peer.kill();
        else
            peer.reset();
        QVERIFY(!peer.running());

        expectResetAndListening(w.window, port);
    }

    // The partner connects while the start-up intro plays, and is killed at
    // once, from inside the intro (its event processing, or its wait for the
    // next frame). The window's close
    // handler then plays the intro inside the start-up one, which afterwards
    // runs on through the empty frames to the wrap.
    void partnerKilledDuringIntro()
    {
        constexpr int IntroFrames = 20;
        const quint16 IntroPort = ports.next();
        WindowUnderTest w;
        PeerProcess peer;
        int framesAtConnect = -1;
        peer.onConnected = [&] {
            framesAtConnect = w.framesShown;
            peer.kill();
        };
        w.onFrame = [&](int framesShown) {
            if (framesShown == 3)
                peer.start("connect", IntroPort);
        };
        // The rest of the intro is shorter than a busy machine may take to
        // start the partner: the frame after it started waits for it.
        w.frameWait = [&](std::chrono::steady_clock::time_point deadline) {
            std::this_thread::sleep_until(deadline);
            if (w.framesShown >= 3 && framesAtConnect < 0 && peer.running())
                peer.waitForConnected(PeerStartMs);
        };
        w.open(IntroPort, 0.75, IntroFrames);
        QTRY_VERIFY_WITH_TIMEOUT(framesAtConnect >= 0 && !peer.running(), 10000);
        QVERIFY2(framesAtConnect >= 3 && framesAtConnect < IntroFrames, QByteArray::number(framesAtConnect));
        expectResetAndListening(w.window, IntroPort, true);
    }
};

QTEST_MAIN(PartnerKilledTest)
#include "partner_killed_test.moc"
