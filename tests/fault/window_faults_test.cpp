// SPDX-License-Identifier: GPL-3.0-or-later
// Faults around one window: a name that does not resolve, a port that is
// taken, the window closed while one of its handlers runs events inside
// itself, and two windows of one process in games of their own.
#include "about/about_window.h"
#include "fault_fixture.h"
#include "support/port_block.h"
#include "support/window_probe.h"

#include <QInputDialog>
#include <QTcpServer>

using namespace fault;

namespace {

QByteArray settingsFile(const WindowUnderTest& w)
{
    QFile file(w.folder.filePath(QStringLiteral("config.cfg")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

enum class AboutCase { StartupOpensAndCloses, FurtherOpensAndCloses, FurtherOpensStartupCloses };

} // namespace

Q_DECLARE_METATYPE(AboutCase)

class WindowFaultsTest : public QObject {
    Q_OBJECT

    PortBlock ports{TestPorts::WindowFaults};

private slots:
    void connectToUnresolvableName()
    {
        const quint16 unresolvablePort = ports.next();
        WindowUnderTest w;
        w.open(unresolvablePort);
        WindowProbe(*w).windowStateForSetUp().peerAddress = QStringLiteral("nonexistent.invalid");
        w->ConnectToPeer();
        QTRY_VERIFY_WITH_TIMEOUT(
            w->logText().endsWith(QStringLiteral("\r\nAnsluter: nonexistent.invalid...\r\nEj ansluten.")), 10000);
        QVERIFY(!w->windowTitle().startsWith(QStringLiteral("Err")));
        expectResetAndListening(w.window, unresolvablePort);
    }

    // Another program holds the port: the caption says so, and the window can
    // still connect out, over and over.
    void portAlreadyTaken()
    {
        const quint16 takenPort = ports.next();
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::Any, takenPort));
        WindowUnderTest w;
        w.open(takenPort);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Err ")));

        for (int attempt = 0; attempt < 2; ++attempt) {
            WindowProbe(*w).windowStateForSetUp().peerAddress = QStringLiteral("127.0.0.1");
            w->ConnectToPeer();
            QTRY_VERIFY_WITH_TIMEOUT(holder.hasPendingConnections(), 5000);
            std::unique_ptr<QTcpSocket> partner(holder.nextPendingConnection());
            QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(*w).state().connected && !WindowProbe(*w).state().isHost, 5000);
            partner->write("1Holder");
            QByteArray reply;
            QTRY_VERIFY_WITH_TIMEOUT((reply += partner->readAll()) == "2", 5000);
            QCOMPARE(WindowProbe(*w).state().opponentName, QStringLiteral("Holder"));

            partner->close();
            QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe(*w).state().connected, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(w->logText().endsWith(QStringLiteral("Ej ansluten.")), 5000);
            QVERIFY(w->windowTitle().startsWith(QStringLiteral("Err ")));
        }
    }

    // The connect box runs its own event loop; the window ends only after it.
    void closedWhileConnectBoxOpen()
    {
        const quint16 connectBoxPort = ports.next();
        WindowUnderTest w;
        w.open(connectBoxPort);
        bool boxWasOpen = false;
        QTimer::singleShot(0, w.window, [&] { WindowProbe(*w).mnuConnect()->trigger(); });
        QTimer::singleShot(100, w.window, [&] {
            auto* box = w->findChild<QInputDialog*>();
            boxWasOpen = box && box->isVisible();
            if (box)
                box->setTextValue(QStringLiteral("127.0.0.1"));
            w->close();
        });
        QTRY_VERIFY_WITH_TIMEOUT(w.window.isNull(), 5000);
        QVERIFY(boxWasOpen);
        // The box was cancelled by the close: nothing saved, nothing connected.
        QCOMPARE(settingsFile(w), QByteArray());
    }

    // A close that arrives between two frames ends the intro after one more
    // frame, and then the window.
    void closedWhileIntroPlays()
    {
        const quint16 introPort = ports.next();
        constexpr int IntroFrames = 100;
        WindowUnderTest w;
        w.onFrame = [&](int framesShown) {
            if (framesShown == 3)
                QTimer::singleShot(0, w.window, [&] { w->close(); });
        };
        w.open(introPort, 0.75, IntroFrames);
        QTRY_VERIFY_WITH_TIMEOUT(w.window.isNull(), 5000);
        QCOMPARE(w.framesShown, 4);
    }

    void closedWhileAboutOpen_data()
    {
        QTest::addColumn<AboutCase>("which");
        QTest::newRow("the start-up window opens it and is closed") << AboutCase::StartupOpensAndCloses;
        QTest::newRow("a further window opens it and is closed") << AboutCase::FurtherOpensAndCloses;
        QTest::newRow("a further window opens it, the disabled start-up window is closed")
            << AboutCase::FurtherOpensStartupCloses;
    }

    // The About window goes with the window that opened it; the start-up
    // window, which it disables, is enabled again if it is still there.
    void closedWhileAboutOpen()
    {
        const quint16 aboutStartupPort = ports.next();
        const quint16 aboutFurtherPort = ports.next();
        QFETCH(AboutCase, which);
        WindowUnderTest startup;
        startup.open(aboutStartupPort);
        WindowOptions options = startup->options();
        options.port = aboutFurtherPort;
        QPointer<MainWindow> further = new MainWindow(options, MainWindow::Role::Further, startup.window);
        further->show();
        QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe(*further).tmrStart()->isActive(), 5000);

        MainWindow* opener = which == AboutCase::StartupOpensAndCloses ? startup.window.data() : further.data();
        WindowProbe(*opener).mnuAbout()->trigger();
        QPointer<AboutWindow> about = AboutWindow::openWindow();
        QVERIFY(about);
        QTRY_VERIFY_WITH_TIMEOUT(about->isVisible(), 5000);
        QVERIFY(!startup->isEnabled());

        QPointer<MainWindow> closing = which == AboutCase::FurtherOpensAndCloses ? further.data() : startup.window.data();
        closing->close();
        QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 5000);

        if (which == AboutCase::FurtherOpensStartupCloses) {
            // The About window stays with its opener, which can go on.
            QVERIFY(about && about->isVisible());
            about->close();
            QTRY_VERIFY_WITH_TIMEOUT(about.isNull(), 5000);
            QVERIFY(further->isEnabled());
            WindowProbe(*further).mnuAbout()->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(AboutWindow::openWindow() != nullptr, 5000);
            AboutWindow::openWindow()->close();
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(about.isNull(), 5000);
            QVERIFY(AboutWindow::openWindow() == nullptr);
        }
        if (startup.window)
            QVERIFY(startup->isEnabled());
        if (further)
            delete further.data();
        QTRY_VERIFY_WITH_TIMEOUT(AboutWindow::openWindow() == nullptr, 5000);
    }

    // Two windows of one process, each host of a game with a partner of its
    // own: moves, names and the loss of one partner stay with their window.
    void twoWindowsInGamesOfTheirOwn()
    {
        const quint16 firstWindowPort = ports.next();
        const quint16 secondWindowPort = ports.next();
        WindowUnderTest first;
        WindowUnderTest second;
        first.open(firstWindowPort, 0.75);
        second.open(secondWindowPort, 0.25);
        PeerProcess firstPeer;
        PeerProcess secondPeer;
        firstPeer.start("connect", firstWindowPort);
        secondPeer.start("connect", secondWindowPort);
        QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(*first).state().connected && WindowProbe(*second).state().connected, PeerStartMs);
        QTRY_VERIFY_WITH_TIMEOUT(firstPeer.received == "1" && secondPeer.received == "1", 5000);
        firstPeer.send("2Ett");
        secondPeer.send("2Tv\xe5");
        QTRY_VERIFY_WITH_TIMEOUT(firstPeer.received == "141" && secondPeer.received == "140", 5000);
        QCOMPARE(WindowProbe(*first).state().opponentName, QStringLiteral("Ett"));
        QCOMPARE(WindowProbe(*second).state().opponentName, QStringLiteral("Två"));

        // The first window moves first, the second waits for its partner.
        QVERIFY(WindowProbe(*first).state().myTurn);
        QVERIFY(!WindowProbe(*second).state().myTurn);
        click(first.window, 3, 3);
        secondPeer.send(moveBytes(20, 20));
        QTRY_VERIFY_WITH_TIMEOUT(firstPeer.received.endsWith(moveBytes(3, 3)) && WindowProbe(*second).state().myTurn, 5000);
        firstPeer.send(moveBytes(10, 10));
        click(second.window, 21, 21);
        QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(*first).state().myTurn && secondPeer.received.endsWith(moveBytes(21, 21)), 5000);

        const auto stonesOf = [](MainWindow* window) {
            QList<std::pair<int, CellValue>> stones;
            for (int i = 0; i < CellCount; ++i)
                if (WindowProbe(*window).state().board.cells[std::size_t(i)] != EmptyCell)
                    stones.append({i, WindowProbe(*window).state().board.cells[std::size_t(i)]});
            return stones;
        };
        using Stones = QList<std::pair<int, CellValue>>;
        QCOMPARE(stonesOf(first.window), (Stones{{3 * 32 + 3, OwnStone}, {10 * 32 + 10, OpponentStone}}));
        QCOMPARE(stonesOf(second.window), (Stones{{20 * 32 + 20, OpponentStone}, {21 * 32 + 21, OwnStone}}));
        QCOMPARE(WindowProbe(*first).state().lastMove, (Cell{10, 10}));
        QCOMPARE(WindowProbe(*second).state().lastMove, (Cell{21, 21}));

        // The first partner dies; the second game goes on as it was.
        firstPeer.kill();
        QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe(*first).state().connected, 5000);
        QVERIFY(WindowProbe(*second).state().connected);
        QCOMPARE(stonesOf(second.window), (Stones{{20 * 32 + 20, OpponentStone}, {21 * 32 + 21, OwnStone}}));
        QCOMPARE(WindowProbe(*second).lblStatus()->text(), QStringLiteral("Väntar på att Två ska lägga"));
        secondPeer.send(moveBytes(22, 22));
        QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(*second).state().myTurn, 5000);
        click(second.window, 23, 23);
        QTRY_VERIFY_WITH_TIMEOUT(secondPeer.received.endsWith(moveBytes(23, 23)), 5000);
        QVERIFY(!firstPeer.received.contains(moveBytes(23, 23)));
        expectResetAndListening(first.window, firstWindowPort);
        QVERIFY(WindowProbe(*second).state().connected);
    }
};

QTEST_MAIN(WindowFaultsTest)
#include "window_faults_test.moc"
