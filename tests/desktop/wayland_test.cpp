// SPDX-License-Identifier: GPL-3.0-or-later
// The game as a native Wayland client, on a headless Weston of its own: the
// window appears, a double-click opens a second one, a request to maximize
// it or make it full-screen leaves the program running (a fixed-size surface
// in a maximized state is a protocol error that ends the program), and two
// windows play a game. The test is itself the Wayland client; it skips where
// Weston or Qt's Wayland plugin is missing.

#include "net/net_fixture.h"
#include "support/x_session.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

using namespace nettest;

namespace {

// Weston on a socket of its own in a private runtime folder.
class HeadlessWeston {
public:
    HeadlessWeston()
    {
        if (!runtime.isValid() || QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
            return;
        desktop::dieWithParent(process);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("DISPLAY"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("weston"), {QStringLiteral("--backend=headless-backend.so"),
                                                 QStringLiteral("--socket=") + socketName, QStringLiteral("--idle-time=0")});
        if (!process.waitForStarted(20000))
            return;
        // Up once its socket is there; a busy machine may take a while.
        const QDeadlineTimer deadline(60000);
        while (!QFileInfo::exists(runtime.filePath(socketName)) && !deadline.hasExpired()
               && process.state() == QProcess::Running)
            QThread::msleep(20);
    }
    ~HeadlessWeston() { desktop::endProcess(process); }

    bool isUp() const { return process.state() == QProcess::Running && QFileInfo::exists(runtime.filePath(socketName)); }
    QString runtimeFolder() const { return runtime.path(); }
    QString output() { return QString::fromLocal8Bit(process.readAll()); }

    const QString socketName = QStringLiteral("plintra-test");

private:
    QTemporaryDir runtime;  // mode 700, as Wayland wants it
    QProcess process;
};

const QString YourTurn = QStringLiteral("Din tur att lägga");

} // namespace

class WaylandTest : public QObject {
    Q_OBJECT
private slots:
    void windowAppears();
    void doubleClickOpensASecondWindow();
    void sizeRequestLeavesItRunning_data();
    void sizeRequestLeavesItRunning();
    void gameBetweenTwoWindows();

    void cleanup()
    {
        guest.reset();
        host.reset();
    }

private:
    PortBlock ports{TestPorts::DesktopWayland};
    std::unique_ptr<TestWindow> host;
    std::unique_ptr<TestWindow> guest;
};

void WaylandTest::windowAppears()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    host = std::make_unique<TestWindow>(ports.next());
    NET_CHECK(host->show());
    QCOMPARE((*host)->size(), QSize(422, 276));
    QVERIFY((*host)->windowHandle()->handle() != nullptr);
}

void WaylandTest::doubleClickOpensASecondWindow()
{
    host = std::make_unique<TestWindow>(ports.next());
    NET_CHECK(host->show());
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    QTest::mouseDClick(&**host, Qt::LeftButton, {}, QPoint(1, 1));
    QWidget* further = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (!before.contains(widget) && qobject_cast<MainWindow*>(widget))
            further = widget;
    QVERIFY(further);
    const std::unique_ptr<QWidget> owned(further);
    QVERIFY(QTest::qWaitForWindowExposed(further));
    QCOMPARE(further->size(), QSize(422, 276));
}

void WaylandTest::sizeRequestLeavesItRunning_data()
{
    QTest::addColumn<Qt::WindowState>("state");
    QTest::newRow("maximized, as Qt's own title bar asks") << Qt::WindowMaximized;
    QTest::newRow("full screen") << Qt::WindowFullScreen;
}

void WaylandTest::sizeRequestLeavesItRunning()
{
    QFETCH(Qt::WindowState, state);
    host = std::make_unique<TestWindow>(ports.next());
    NET_CHECK(host->show());
    MainWindow& window = **host;
    const QRect board = WindowProbe(window).pctBild()->geometry();

    window.windowHandle()->setWindowStates(state);
    // The compositor's answer: the state and the size it configured. Were the
    // surface to keep its fixed size, the connection would end here and the
    // program with it.
    QTRY_VERIFY_WITH_TIMEOUT(window.windowState() & state, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(window.width() > 422 && window.height() > 276, 20000);
    QCOMPARE(WindowProbe(window).pctBild()->geometry(), board);
    // A round trip to the compositor after the new size has been committed.
    window.update();
    QTest::qWait(200);
    QVERIFY(window.isVisible());

    window.windowHandle()->setWindowStates(Qt::WindowNoState);
    QTRY_VERIFY_WITH_TIMEOUT(!(window.windowState() & state), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(window.size(), QSize(422, 276), 20000);
    QCOMPARE(window.minimumSize(), QSize(422, 276));
    QCOMPARE(window.maximumSize(), QSize(422, 276));
    window.update();
    QTest::qWait(200);
    QVERIFY(window.isVisible());
}

void WaylandTest::gameBetweenTwoWindows()
{
    const quint16 port = ports.next();
    host = std::make_unique<TestWindow>(port, drawHostStarts(true));
    guest = std::make_unique<TestWindow>(port);
    NET_CHECK(host->show());
    NET_CHECK(guest->show());
    WindowProbe(**host).stateForSetUp().playerName = QStringLiteral("Anna");
    WindowProbe(**guest).stateForSetUp().playerName = QStringLiteral("Bertil");
    WindowProbe(**guest).windowStateForSetUp().peerAddress = QStringLiteral("127.0.0.1");
    (*guest)->ConnectToPeer();
    QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(**host).state().connected && WindowProbe(**guest).state().connected, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(status(**guest), QStringLiteral("Väntar på att Anna ska lägga"), 20000);
    QVERIFY(WindowProbe(**host).state().myTurn);

    // A move each way, shown on both boards.
    clickCell(**host, 3, 17);
    QCOMPARE(WindowProbe(**host).state().board(3, 17), OwnStone);
    QTRY_COMPARE_WITH_TIMEOUT(WindowProbe(**guest).state().board(3, 17), OpponentStone, 20000);
    QTRY_COMPARE(status(**guest), YourTurn);
    clickCell(**guest, 4, 18);
    QTRY_COMPARE_WITH_TIMEOUT(WindowProbe(**host).state().board(4, 18), OpponentStone, 20000);
    QVERIFY(shows(**host, 4, 18, Tile::Opponent));
    QVERIFY(shows(**guest, 3, 17, Tile::Opponent));
}

int main(int argc, char* argv[])
{
    HeadlessWeston weston;
    if (!weston.isUp()) {
        std::printf("SKIP: Weston did not start: %s\n", qPrintable(weston.output()));
        return 77;
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(weston.runtimeFolder()));
    qputenv("WAYLAND_DISPLAY", weston.socketName.toUtf8());
    // Without Qt's Wayland plugin the program falls back to nothing that draws.
    qputenv("QT_QPA_PLATFORM", "wayland;offscreen");
    qunsetenv("DISPLAY");
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("wayland")) {
        std::printf("SKIP: Qt's Wayland plugin (qt6-wayland) is not installed\n");
        return 77;
    }
    WaylandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "wayland_test.moc"
