// SPDX-License-Identifier: GPL-3.0-or-later
// A window that connects out does not wait for ever: a host that accepts and
// never speaks, an address that swallows the connect, a name server that
// never answers all end as a failed connection ("Ej ansluten.", then
// listening again). Meanwhile the status line says that it is connecting,
// and "Koppla ner" gives the attempt up.
//
// The cases that need a network of their own (a firewall rule that drops the
// connect, a name server that never answers) run when the test may enter
// network and mount namespaces (as root); they skip otherwise.
#include "fault_fixture.h"
#include "support/test_ports.h"
#include "support/window_probe.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/mount.h>

#include <cstdio>
#include <cstring>

using namespace fault;
using namespace std::chrono_literals;

namespace {

constexpr quint16 SilentHostPort = TestPorts::GuestPatience.first;
constexpr quint16 SpeakingHostPort = TestPorts::GuestPatience.first + 1;
// In the test's own network.
constexpr quint16 PrivatePort = TestPorts::GuestPatience.first + 2;
// An address of the private loopback whose connects the firewall drops.
const QString DroppingAddress = QStringLiteral("127.0.0.2");
// A name only the private name server, which never answers, could know.
const QString UnansweredName = QStringLiteral("spelet.plintra.test");

bool inPrivateNetwork = false;
QString whyNoPrivateNetwork;
bool resolverHangs = false;

constexpr int CommandMs = 10000;

bool nft(const QString& command)
{
    return nftBounded(command, CommandMs);
}

bool bringLoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0
        && (request.ifr_flags |= IFF_UP | IFF_RUNNING, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
    if (fd >= 0)
        ::close(fd);
    return up;
}

// A name server on the private loopback that takes every query and answers
// none, named by a resolv.conf of the test's own over the system's.
bool makeResolverHang()
{
    static int nameServer = -1;
    nameServer = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (nameServer < 0 || ::bind(nameServer, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    static char path[] = "/tmp/plintra-resolv-XXXXXX";
    const int file = ::mkstemp(path);
    if (file < 0)
        return false;
    const char text[] = "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n";
    const bool written = ::write(file, text, sizeof text - 1) == ssize_t(sizeof text - 1);
    ::close(file);
    const bool mounted = written && ::mount(path, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    ::unlink(path);  // the mount keeps the file
    return mounted;
}

// Network and mount namespaces of the process's own, before any thread runs.
void enterPrivateNetwork()
{
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        whyNoPrivateNetwork = QStringLiteral("no network namespace of the test's own (needs root)");
        return;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || !bringLoopbackUp()) {
        whyNoPrivateNetwork = QStringLiteral("the private network could not be set up");
        return;
    }
    inPrivateNetwork = true;
    resolverHangs = makeResolverHang();
}

int countOf(const QString& text, const QString& line)
{
    return int(text.split(QStringLiteral("\r\n")).count(line));
}

void connectOut(MainWindow* window, const QString& address)
{
    WindowProbe(window).windowStateForSetUp().peerAddress = address;
    window->ConnectToPeer();
}

QString status(MainWindow* window)
{
    return WindowProbe(window).lblStatus()->text();
}

// Waits until the window has given up: its log says so once, and it listens
// again. Gives how long that took.
qint64 expectGivenUp(MainWindow* window, quint16 port, int withinMs)
{
    QElapsedTimer waited;
    waited.start();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(window->logText().endsWith(QStringLiteral("\r\nEj ansluten.")), withinMs); }();
    const qint64 elapsed = waited.elapsed();
    if (QTest::currentTestFailed())
        return elapsed;
    [&] { QCOMPARE(countOf(window->logText(), QStringLiteral("Ej ansluten.")), 1); }();
    if (!QTest::currentTestFailed())
        expectResetAndListening(window, port);
    return elapsed;
}

} // namespace

class GuestPatienceTest : public QObject {
    Q_OBJECT
private slots:
    // A host that takes the connection and never says a word is let go after
    // the first-byte limit, and one that greets at once is kept well past it.
    // The host's copy holds the game's port, so the window listens only once
    // it is gone, as two copies on one machine do.
    void hostThatNeverSpeaks_data()
    {
        QTest::addColumn<quint16>("port");
        QTest::addColumn<bool>("greets");
        QTest::addRow("silent host") << SilentHostPort << false;
        QTest::addRow("host that greets") << SpeakingHostPort << true;
    }
    void hostThatNeverSpeaks()
    {
        QFETCH(quint16, port);
        QFETCH(bool, greets);
        const quint16 used = inPrivateNetwork ? PrivatePort : port;
        QTcpServer host;
        QVERIFY(host.listen(QHostAddress::Any, used));
        WindowUnderTest w;
        w.patience.firstByteWithin = 300ms;
        w.open(used);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Err ")));  // the host has the port
        connectOut(w.window, QStringLiteral("127.0.0.1"));
        QCOMPARE(status(w.window), QStringLiteral("Ansluter till 127.0.0.1…"));
        QTRY_VERIFY_WITH_TIMEOUT(host.hasPendingConnections(), 5000);
        QTcpSocket* guest = host.nextPendingConnection();
        host.close();  // the window may listen again
        QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(w.window).state().connected, 5000);
        QCOMPARE(status(w.window), QString());

        if (greets) {
            guest->write("1V\xe4rd");
            QByteArray answer;
            QTRY_VERIFY_WITH_TIMEOUT((answer += guest->readAll()).startsWith('2'), 5000);
            QTest::qWait(1000);
            QVERIFY(WindowProbe(w.window).state().connected);
            QCOMPARE(WindowProbe(w.window).state().opponentName, QStringLiteral("Värd"));
            return;
        }
        const qint64 ms = expectGivenUp(w.window, used, 5000);
        qInfo("the silent host was let go after %lld ms", ms);
    }

    // A connect that never completes (its first segment dropped) and a name
    // that is never resolved end after the connect bound, as a refused connect does.
    void connectThatHangs_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addRow("connect dropped") << DroppingAddress;
        QTest::addRow("name never resolved") << UnansweredName;
    }
    void connectThatHangs()
    {
        QFETCH(QString, address);
        if (address == UnansweredName && !resolverHangs)
            QSKIP("no name server of the test's own");
        if (address == DroppingAddress && !dropping)
            QSKIP("needs nft, to drop the connect");
        WindowUnderTest w;
        w.patience.connectWithin = 1s;
        w.open(PrivatePort);
        connectOut(w.window, address);
        QCOMPARE(status(w.window), QStringLiteral("Ansluter till ") + address + QStringLiteral("…"));
        QTest::qWait(300);
        QCOMPARE(status(w.window), QStringLiteral("Ansluter till ") + address + QStringLiteral("…"));
        const qint64 ms = expectGivenUp(w.window, PrivatePort, 8000);
        qInfo("%s: \"Ej ansluten.\" after %lld ms", qPrintable(address), ms);
        QVERIFY(!w->windowTitle().startsWith(QStringLiteral("Err ")));
    }

    // "Koppla ner" while connecting gives the attempt up at once: the window
    // is closed, as when it only listened, says no more that it connects, and
    // nothing of the attempt comes after.
    void disconnectWhileConnecting()
    {
        WindowUnderTest w;
        w.patience.connectWithin = 1s;
        w.open(PrivatePort);
        connectOut(w.window, DroppingAddress);
        QTest::qWait(100);
        WindowProbe(w.window).mnuDisconnect()->trigger();
        QCOMPARE(status(w.window), QString());
        QVERIFY(!WindowProbe(w.window).state().connected);
        QTest::qWait(1500);  // past the connect bound
        QVERIFY(w->logText().endsWith(QStringLiteral("\r\nAnsluter: ") + DroppingAddress + QStringLiteral("...")));
        QCOMPARE(countOf(w->logText(), QStringLiteral("Ej ansluten.")), 0);
        QVERIFY(!w->windowTitle().startsWith(QStringLiteral("Err ")));
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, PrivatePort);
        QVERIFY2(!probe.waitForConnected(2000), "the window listens again after Koppla ner");
    }

    void initTestCase()
    {
        if (!inPrivateNetwork)
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("nft")).isEmpty())
            return;
        const QString port = QString::number(PrivatePort);
        QVERIFY(nft(QStringLiteral("add table inet guest")));
        QVERIFY(nft(QStringLiteral("add chain inet guest out { type filter hook output priority 0 ; }")));
        QVERIFY(nft(QStringLiteral("add rule inet guest out ip daddr ") + DroppingAddress + QStringLiteral(" tcp dport ")
                    + port + QStringLiteral(" drop")));
        dropping = true;
    }

    void init()
    {
        const QByteArray name = QTest::currentTestFunction();
        if (name == "hostThatNeverSpeaks")
            return;
        if (!inPrivateNetwork)
            QSKIP(qPrintable(whyNoPrivateNetwork));
        if (name == "disconnectWhileConnecting" && !dropping)
            QSKIP("needs nft, to drop the connect");
    }

private:
    bool dropping = false;
};

int main(int argc, char* argv[])
{
    enterPrivateNetwork();
    QApplication app(argc, argv);
    GuestPatienceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "guest_patience_test.moc"
