// SPDX-License-Identifier: GPL-3.0-or-later
// A window behind another asks for the player's eye when the partner
// connects, moves or writes a line, and stops asking once it is activated;
// the active window never asks. Two game windows of this process play on a
// real X server with a window manager (openbox), which turns the request into
// _NET_WM_STATE_DEMANDS_ATTENTION on the window, read back with xprop. The
// test skips where Xvfb or openbox is missing.

#include "net/net_fixture.h"
#include "support/x_session.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cstdio>
#include <memory>

using namespace nettest;

namespace {

desktop::XServer* server = nullptr;

// A window manager on the test's X server.
class WindowManager {
public:
    explicit WindowManager(const desktop::XServer& x)
    {
        if (!home.isValid() || QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return;
        desktop::dieWithParent(process);
        QProcessEnvironment environment = x.environment();
        environment.insert(QStringLiteral("HOME"), home.path());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!process.waitForStarted(20000))
            return;
        // Up once it has named itself on the root window.
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            const QByteArray check = x.run(QStringLiteral("xprop"), {QStringLiteral("-root"),
                                                                      QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                                         .output;
            if (check.contains("window id")) {
                up = true;
                return;
            }
            QThread::msleep(50);
        }
    }
    ~WindowManager() { desktop::endProcess(process); }
    bool isUp() const { return up && process.state() == QProcess::Running; }
    QString output() { return QString::fromLocal8Bit(process.readAll()); }

private:
    QTemporaryDir home;
    QProcess process;
    bool up = false;
};

QString windowId(QWidget& window)
{
    return QString::number(window.winId());
}

bool asksForAttention(QWidget& window)
{
    return server->property(windowId(window), QStringLiteral("_NET_WM_STATE"))
        .contains("_NET_WM_STATE_DEMANDS_ATTENTION");
}

// Activates the window as the player's click would, through the window manager.
bool activate(QWidget& window)
{
    const desktop::CommandResult done = server->run(QStringLiteral("xdotool"),
                                                    {QStringLiteral("windowactivate"), windowId(window)});
    if (!done.finished || done.exitCode != 0)
        return false;
    return QTest::qWaitFor([&] { return window.isActiveWindow(); }, 20000);
}

} // namespace

class AttentionTest : public QObject {
    Q_OBJECT
private slots:
    void partnerConnecting();
    void partnerMoving();
    void partnerWriting();
    void activeWindowAsksNothing();

    void cleanup()
    {
        guest.reset();
        host.reset();
    }

private:
    // Host and guest shown, the guest the active window.
    void makePair();
    // The guest connects; the host moves first.
    void connectPair();
    void activateChecked(TestWindow& window);

    PortBlock ports{TestPorts::DesktopAttention};
    std::unique_ptr<TestWindow> host;
    std::unique_ptr<TestWindow> guest;
};

void AttentionTest::makePair()
{
    const quint16 port = ports.next();
    host = std::make_unique<TestWindow>(port, drawHostStarts(true));
    guest = std::make_unique<TestWindow>(port);
    NET_CHECK(host->show());
    NET_CHECK(guest->show());
    WindowProbe(**host).stateForSetUp().playerName = QStringLiteral("Anna");
    WindowProbe(**guest).stateForSetUp().playerName = QStringLiteral("Bertil");
    NET_CHECK(activateChecked(*guest));
}

void AttentionTest::connectPair()
{
    WindowProbe(**guest).windowStateForSetUp().peerAddress = QStringLiteral("127.0.0.1");
    (*guest)->ConnectToPeer();
    QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(**host).state().connected && WindowProbe(**guest).state().connected, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(status(**guest), QStringLiteral("Väntar på att Anna ska lägga"), 20000);
}

void AttentionTest::activateChecked(TestWindow& window)
{
    QVERIFY2(activate(*window), qPrintable(server->windowTree()));
}

void AttentionTest::partnerConnecting()
{
    NET_CHECK(makePair());
    QVERIFY(!asksForAttention(**host));
    NET_CHECK(connectPair());
    QTRY_VERIFY_WITH_TIMEOUT(asksForAttention(**host), 20000);
    // The guest, which connected from its active window, asks nothing.
    QVERIFY(!asksForAttention(**guest));
    NET_CHECK(activateChecked(*host));
    QTRY_VERIFY_WITH_TIMEOUT(!asksForAttention(**host), 20000);
}

void AttentionTest::partnerMoving()
{
    NET_CHECK(makePair());
    NET_CHECK(connectPair());
    NET_CHECK(activateChecked(*host));
    QTRY_VERIFY_WITH_TIMEOUT(!asksForAttention(**host), 20000);

    // The host moves from its active window; the guest behind it is asked for.
    clickCell(**host, 3, 17);
    QTRY_COMPARE_WITH_TIMEOUT(WindowProbe(**guest).state().board(3, 17), OpponentStone, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(asksForAttention(**guest), 20000);
    NET_CHECK(activateChecked(*guest));
    QTRY_VERIFY_WITH_TIMEOUT(!asksForAttention(**guest), 20000);

    // And the other way.
    clickCell(**guest, 4, 18);
    QTRY_COMPARE_WITH_TIMEOUT(WindowProbe(**host).state().board(4, 18), OpponentStone, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(asksForAttention(**host), 20000);
}

void AttentionTest::partnerWriting()
{
    NET_CHECK(makePair());
    NET_CHECK(connectPair());
    NET_CHECK(activateChecked(*host));
    NET_CHECK(activateChecked(*guest));
    QTRY_VERIFY_WITH_TIMEOUT(!asksForAttention(**host), 20000);

    typeLine(**guest, QStringLiteral("hej"));
    QTRY_VERIFY_WITH_TIMEOUT(lastLogLine(**host).contains(QLatin1String("hej")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(asksForAttention(**host), 20000);
    NET_CHECK(activateChecked(*host));
    QTRY_VERIFY_WITH_TIMEOUT(!asksForAttention(**host), 20000);
}

void AttentionTest::activeWindowAsksNothing()
{
    NET_CHECK(makePair());
    NET_CHECK(activateChecked(*host));
    NET_CHECK(connectPair());
    QVERIFY((*host)->isActiveWindow());
    clickCell(**host, 3, 17);
    QTRY_COMPARE_WITH_TIMEOUT(WindowProbe(**guest).state().board(3, 17), OpponentStone, 20000);
    clickCell(**guest, 4, 18);
    QTRY_COMPARE_WITH_TIMEOUT(WindowProbe(**host).state().board(4, 18), OpponentStone, 20000);
    typeLine(**guest, QStringLiteral("hej"));
    QTRY_VERIFY_WITH_TIMEOUT(lastLogLine(**host).contains(QLatin1String("hej")), 20000);
    // What the host would have asked goes out at once; the window manager
    // answers the guest's request, sent after it, in order.
    QTRY_VERIFY_WITH_TIMEOUT(asksForAttention(**guest), 20000);
    QVERIFY((*host)->isActiveWindow());
    QVERIFY(!asksForAttention(**host));
}

int main(int argc, char* argv[])
{
    desktop::XServer x;
    if (!x.isUp()) {
        std::printf("SKIP: Xvfb did not start\n");
        return 77;
    }
    WindowManager manager(x);
    if (!manager.isUp()) {
        std::printf("SKIP: no window manager (openbox) on the X server: %s\n", qPrintable(manager.output()));
        return 77;
    }
    server = &x;
    const QProcessEnvironment environment = x.environment();
    for (const char* name : {"DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"})
        qputenv(name, environment.value(QLatin1String(name)).toLocal8Bit());
    QApplication app(argc, argv);
    AttentionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "attention_test.moc"
