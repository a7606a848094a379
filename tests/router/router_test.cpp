// SPDX-License-Identifier: GPL-3.0-or-later
// "Spela via internet" against a real home router: miniupnpd (UPnP-IGD,
// NAT-PMP, IPv6 pinholes, secure mode) in a sealed network of namespaces,
// a friend on its outside, and this test as the home machine with the game
// window (see sealed_network.h). As root only; it exits with 77, which
// CTest reports as skipped, where it cannot make the namespaces.

#include "sealed_network.h"
#include "support/test_window.h"
#include "support/window_probe.h"

#include "discovery/connect_box.h"
#include "net/game_socket.h"
#include "router/internet_text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace routertest;
using namespace std::chrono_literals;

namespace {

// Runs the real game window against a router and judges the result from three sides: the lines the
// window logs, the rules on the router, and whether a friend outside receives the host's first
// message. main enters the sealed network and sets folderPath before any test runs; init then
// starts a fresh daemon for each case, and cleanup clears the router's rules after it. Tests
// switch the menu item through check() and mostly wait afterwards, because the answer tends to
// arrive later as a log line. Some cases swap the daemon for one with changed settings, for a
// scripted responder, or for none.
constexpr int LineTimeoutMs = 15000;
// Built before main runs, so routerLogLine has to work without an application object.
const QString GivenBackLine = routerLogLine({RouterOutcome::GivenBack, {}});

// Empty until main fills it in. The daemon is given this folder, and cleanup removes the leases
// file from it.
QString folderPath;

// Finds the item by object name and gives null if there is none, which check() verifies before
// using it.
QAction* internetItem(MainWindow& window)
{
    return window.findChild<QAction*>(QStringLiteral("mnuInternet"));
}

// The log's lines from the router, in order.
QStringList routerLines(MainWindow& window)
{
    QStringList lines;
    // No prefix here may be the start of another: the inner loop does not stop at a match, so such
    // a line would be listed twice and upset the tests that count lines. "Routern" alone covers
    // both the refusal and the "Routerns adress utåt" line.
    const QStringList starts{QString::fromUtf16(SuccessLineStart), QStringLiteral("Ingen router"), QStringLiteral("Routern"),
                             QStringLiteral("Spelet lyssnar inte"), QStringLiteral("Porten i routern")};
    for (const QString& line : window.logText().split(u'\n'))
        for (const QString& start : starts)
            if (line.startsWith(start))
                lines.append(line.trimmed());
    return lines;
}

// The friend's address from the success line, without the IPv6 part.
QString successAddress(MainWindow& window)
{
    // Takes the first success line and returns all that follows the prefix. With IPv6 that
    // includes " eller [...]", which callers needing only the IPv4 part cut off at the first
    // space.
    for (const QString& line : routerLines(window))
        if (line.startsWith(QString::fromUtf16(SuccessLineStart)))
            return line.mid(QString::fromUtf16(SuccessLineStart).size());
    return {};
}

bool forwardedTo(const QString& client)
{
    const QString rules = routerRules();
    return rules.contains(QStringLiteral("dnat")) && rules.contains(client);
}

// miniupnpd writes a pinhole's address as a raw match on the IPv6 header.
bool pinholeOpen()
{
    // The address is one run of 32 hex digits with its zeros kept, so a search for the usual colon
    // form would not find it.
    return routerRules().contains(QStringLiteral("0x2a0e7700000100000000000000000002"));
}

// The first bytes of a host's game: its hello.
bool gameStarts(const QByteArray& first)
{
    // An empty array means the friend received nothing, and front() must not be called on it.
    return !first.isEmpty() && first.front() == char(MessageType::HostHello);
}

// Keeps the event loop turning while it waits, so the window can finish with one friend and listen
// for the next. Returns false on timeout.
bool waitListening(MainWindow& window)
{
    return QTest::qWaitFor([&] { return WindowProbe(window).sckUser()->isListening(); }, LineTimeoutMs);
}

// setChecked emits toggled only when the state changes, so checking an item that is already
// checked asks for nothing. A failed QVERIFY here leaves only this helper: the test is marked as
// failed, but its caller goes on.
void check(MainWindow& window, bool on)
{
    QAction* item = internetItem(window);
    QVERIFY(item);
    item->setChecked(on);
}

} // namespace

// Qt runs the slots in the order they are declared, with init and cleanup around each one and
// around each row of a table. A new test therefore belongs above quittingGivesThePortBack.
class RouterTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nothingIsAskedBeforeTheItemIsChecked();
    void aFriendPlaysThroughTheForwardAndThePinhole();
    void uncheckingAndClosingGiveThePortBack();
    void aRouterGoneLetsThePortGoWithinTheBound();
    void aPortTakenAtHomeGivesAnother();
    void aRouterWithUpnpOnly();
    void aRouterThatRefusesSaysWhy();
    void aWindowThatCannotListenOpensNothing();
    void aSharedOutsideAddressIsSaid();
    void shortLeasesAreRenewedBeforeTheyLapse();
    void noRouterIsSaidWithinTheBoundWhileTheWindowAnswers();
    void theConnectBoxTakesAPort_data();
    void theConnectBoxTakesAPort();
    // Last: it ends the application's event loop.
    void quittingGivesThePortBack();

private:
    // Null while a test has taken the router away or put a NatPmpResponder in its place; cleanup
    // then skips its wait.
    std::unique_ptr<Miniupnpd> daemon;
};

void RouterTest::init()
{
    daemon = std::make_unique<Miniupnpd>(folderPath);
    // When this fails Qt does not run the test itself, so a case never meets a router without its
    // daemon by accident.
    QVERIFY2(daemon->start(), "miniupnpd did not start");
}

void RouterTest::cleanup()
{
    // A closed window's thread gives its port back after the window has
    // gone; it must not reach the next case's router and take its forward.
    const bool left = daemon && !QTest::qWaitFor([] {
        // Both have to be gone: the IPv4 forward and the IPv6 pinhole are separate entries on the
        // router.
        return !forwardedTo(QStringLiteral("192.168.77.2")) && !pinholeOpen();
    }, LineTimeoutMs);
    daemon.reset();
    // Runs after the daemon has been destroyed, so nothing is added behind the flush. Leases and
    // rules both go, including the neighbour's, and the next daemon starts with an empty router.
    runIn(QStringLiteral("router"), QStringLiteral("rm -f %1/leases; nft flush chain inet filter miniupnpd; "
                                                   "nft flush chain inet filter prerouting_miniupnpd; "
                                                   "nft flush chain inet filter postrouting_miniupnpd")
                                        .arg(folderPath));
    // Checked last because a failing QVERIFY2 returns at once, which would skip the clearing above
    // and spoil the next case too.
    QVERIFY2(!left, "a closed window left its forward or its pinhole on the router");
}

void RouterTest::nothingIsAskedBeforeTheItemIsChecked()
{
    TestWindow window(GamePort);
    window.show();
    QVERIFY(internetItem(*window));
    QVERIFY(!internetItem(*window)->isChecked());
    // Nothing can be waited for when nothing should happen, so a request sent by mistake gets half
    // a second to show up in the rules.
    QTest::qWait(500);
    QVERIFY(!forwardedTo(QStringLiteral("192.168.77.2")));
    QVERIFY(friendConnects(OutsideAddress, GamePort).isEmpty());
    QVERIFY(friendConnects(HomeIpv6, GamePort).isEmpty());
    QVERIFY(routerLines(*window).isEmpty());
}

void RouterTest::aFriendPlaysThroughTheForwardAndThePinhole()
{
    TestWindow window(GamePort);
    window.show();
    // Emptied first, so the text compared below must have been put there by this run.
    QGuiApplication::clipboard()->clear();
    check(*window, true);
    QTRY_VERIFY_WITH_TIMEOUT(!routerLines(*window).isEmpty(), LineTimeoutMs);
    // Neither part has a port, since the outside port is expected to be the game port itself.
    const QString expected = OutsideAddress + QStringLiteral(" eller [") + HomeIpv6 + u']';
    QCOMPARE(routerLines(*window), QStringList{routerLogLine({RouterOutcome::Opened, expected})});
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QVERIFY(forwardedTo(QStringLiteral("192.168.77.2")));
    QVERIFY2(pinholeOpen(), qPrintable(routerRules()));

    QVERIFY(gameStarts(friendConnects(OutsideAddress, GamePort)));
    // The friend has gone; the window listens again, now over IPv6.
    QVERIFY(waitListening(*window));
    QVERIFY(gameStarts(friendConnects(HomeIpv6, GamePort)));
    QVERIFY(waitListening(*window));
    QVERIFY(internetItem(*window)->isChecked());
}

void RouterTest::uncheckingAndClosingGiveThePortBack()
{
    TestWindow window(GamePort);
    window.show();
    check(*window, true);
    QTRY_VERIFY_WITH_TIMEOUT(!successAddress(*window).isEmpty(), LineTimeoutMs);
    QVERIFY(forwardedTo(QStringLiteral("192.168.77.2")));
    QVERIFY2(pinholeOpen(), qPrintable(routerLines(*window).join(u'\n')));

    check(*window, false);
    // The rules are read right after this line appears, without another wait: the window may say
    // the port is given back only once the router has let go of it.
    QTRY_VERIFY_WITH_TIMEOUT(routerLines(*window).contains(GivenBackLine), LineTimeoutMs);
    QVERIFY(!forwardedTo(QStringLiteral("192.168.77.2")));
    QVERIFY(!pinholeOpen());
    QVERIFY(friendConnects(OutsideAddress, GamePort).isEmpty());

    // Checked once more and then the window closed: no forward is left behind.
    check(*window, true);
    // Three lines are opened, given back, opened. The third must equal the first, so the same
    // address and port are handed out again.
    QTRY_VERIFY2_WITH_TIMEOUT(routerLines(*window).size() == 3, qPrintable(routerLines(*window).join(u'\n')),
                              LineTimeoutMs);
    QCOMPARE(routerLines(*window)[2], routerLines(*window)[0]);
    QVERIFY(forwardedTo(QStringLiteral("192.168.77.2")));
    // A closed window is not asked for its log, so the router's rules are what tells that the port
    // was given back.
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!forwardedTo(QStringLiteral("192.168.77.2")) && !pinholeOpen(), LineTimeoutMs);
}

void RouterTest::aRouterGoneLetsThePortGoWithinTheBound()
{
    TestWindow window(GamePort);
    window.show();
    check(*window, true);
    QTRY_VERIFY_WITH_TIMEOUT(!successAddress(*window).isEmpty(), LineTimeoutMs);
    // The router stops answering anything from home, and drops it unanswered.
    daemon.reset();
    // Dropping sends nothing back, so the window has to run into its own time limits instead of
    // getting a quick error. Priority -10 puts the chain before filter chains at the usual 0.
    runIn(QStringLiteral("router"), QStringLiteral("nft add table inet gone; "
                                                   "nft add chain inet gone input '{ type filter hook input priority -10; }'; "
                                                   "nft add rule inet gone input iifname rlan0 drop"));
    QElapsedTimer clock;
    clock.start();
    check(*window, false);
    // The result is kept and not verified yet: a failing check would return before the table is
    // deleted, and the next cases would meet a deaf router.
    const bool said = QTest::qWaitFor([&] { return routerLines(*window).contains(GivenBackLine); }, LineTimeoutMs);
    const qint64 took = clock.elapsed();
    runIn(QStringLiteral("router"), QStringLiteral("nft delete table inet gone"));
    QVERIFY(said);
    qInfo("given back in %lld ms with the router gone", static_cast<long long>(took));
    QVERIFY2(took < 5000, qPrintable(QString::number(took)));
}

void RouterTest::aPortTakenAtHomeGivesAnother()
{
    // The neighbour takes the game port first, which forces the router to offer the window another
    // one.
    QCOMPARE(neighbourMaps(GamePort, 3600), GamePort);
    QVERIFY(forwardedTo(QStringLiteral("192.168.77.3")));

    TestWindow window(GamePort);
    window.show();
    check(*window, true);
    QTRY_VERIFY_WITH_TIMEOUT(!successAddress(*window).isEmpty(), LineTimeoutMs);
    const QString address = successAddress(*window).section(u' ', 0, 0);
    QVERIFY2(address.startsWith(OutsideAddress + u':'), qPrintable(address));
    // For "a.b.c.d:15235" the section after the colon gives 15235. toUShort returns 0 for text
    // that is no port, hence the check against 0 below.
    const quint16 port = address.section(u':', 1).toUShort();
    QVERIFY(port != 0 && port != GamePort);
    QVERIFY2(gameStarts(friendConnects(OutsideAddress, port)), qPrintable(routerRules()));
    // A lifetime of 0 gives the neighbour's port back.
    neighbourMaps(GamePort, 0);
}

void RouterTest::aRouterWithUpnpOnly()
{
    // Without NAT-PMP the forward is made by UPnP's AddPortMapping; a port
    // another home machine has taken is answered with another one.
    QCOMPARE(neighbourMaps(GamePort, 3600), GamePort);
    // The new object is built first and the assignment then destroys the old daemon, so start() is
    // a step of its own afterwards. The neighbour's mapping is made before this swap.
    daemon = std::make_unique<Miniupnpd>(folderPath, Miniupnpd::Changes{{"enable_natpmp=yes", "enable_natpmp=no"}});
    QVERIFY(daemon->start());
    // The neighbour's forward has to survive the change of daemon. Otherwise the game port would
    // be free and the case would prove nothing.
    QVERIFY(forwardedTo(QStringLiteral("192.168.77.3")));

    TestWindow window(GamePort);
    window.show();
    check(*window, true);
    QTRY_VERIFY_WITH_TIMEOUT(!routerLines(*window).isEmpty(), LineTimeoutMs);
    const QString address = successAddress(*window).section(u' ', 0, 0);
    QVERIFY2(address.startsWith(OutsideAddress + u':'), qPrintable(routerLines(*window).join(u'\n')));
    const quint16 port = address.section(u':', 1).toUShort();
    QVERIFY(port != 0 && port != GamePort);
    QVERIFY(gameStarts(friendConnects(OutsideAddress, port)));
    QVERIFY(waitListening(*window));
    check(*window, false);
    QTRY_VERIFY_WITH_TIMEOUT(routerLines(*window).contains(GivenBackLine), LineTimeoutMs);
    QVERIFY(!forwardedTo(QStringLiteral("192.168.77.2")));
    // Giving back the window's own port must leave the neighbour's forward alone.
    QVERIFY(forwardedTo(QStringLiteral("192.168.77.3")));
}

void RouterTest::aRouterThatRefusesSaysWhy()
{
    // The router's rules let home forward ports up to 15000 only. miniupnpd
    // then leaves NAT-PMP's request unanswered while it searches its rules
    // for a port, too busy for UPnP's search meanwhile: a refusal, with its reason.
    daemon = std::make_unique<Miniupnpd>(folderPath, Miniupnpd::Changes{{"allow 1024-65535", "allow 1024-15000"}});
    QVERIFY(daemon->start());
    TestWindow window(GamePort);
    window.show();
    check(*window, true);
    QTRY_VERIFY_WITH_TIMEOUT(!routerLines(*window).isEmpty(), LineTimeoutMs);
    const QStringList lines = routerLines(*window);
    QCOMPARE(lines.size(), 1);
    // The reason stands in parentheses at the end of the line; only its frame is checked, not its
    // wording.
    QVERIFY2(lines[0].startsWith(QStringLiteral("Routern nekade att öppna porten (")) && lines[0].endsWith(QStringLiteral(").")),
             qPrintable(lines[0]));
    // The item unchecks itself after a failure, so it shows what the router really has and can be
    // checked again.
    QVERIFY(!internetItem(*window)->isChecked());
    QVERIFY(!forwardedTo(QStringLiteral("192.168.77.2")));
}

void RouterTest::aWindowThatCannotListenOpensNothing()
{
    // Has to hold the port before the window is made, or the window would get it.
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::Any, GamePort));
    TestWindow window(GamePort);
    window.show();
    QVERIFY(window->windowTitle().startsWith(QStringLiteral("Err ")));
    check(*window, true);
    // Compared without waiting: this line must be in the log by the time check() returns.
    QCOMPARE(routerLines(*window), QStringList{routerLogLine({RouterOutcome::NotListening, {}})});
    QVERIFY(!internetItem(*window)->isChecked());
    QTest::qWait(500);
    QVERIFY(!forwardedTo(QStringLiteral("192.168.77.2")));
}

void RouterTest::aSharedOutsideAddressIsSaid()
{
    daemon.reset();
    // Used twice, to put the shared address on the router and to restore the ordinary one. The
    // daemon is stopped before the change and a new one started after it.
    const QString readdress = QStringLiteral("ip addr flush dev wan0 scope global; ip addr add %1/24 dev wan0");
    runIn(QStringLiteral("router"), readdress.arg(SharedOutsideAddress));
    daemon = std::make_unique<Miniupnpd>(folderPath);
    // Kept for later, like the log lines below: a check that failed here would return and leave
    // the wrong address on the router for the next cases.
    const bool started = daemon->start();
    TestWindow window(GamePort);
    window.show();
    check(*window, true);
    QTRY_VERIFY_WITH_TIMEOUT(!routerLines(*window).isEmpty(), LineTimeoutMs);
    const QStringList lines = routerLines(*window);
    runIn(QStringLiteral("router"), readdress.arg(OutsideAddress));
    QVERIFY(started);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(QStringLiteral("Routerns adress utåt")), qPrintable(lines[0]));
    QVERIFY(!internetItem(*window)->isChecked());
    QVERIFY(!forwardedTo(QStringLiteral("192.168.77.2")));
}

void RouterTest::shortLeasesAreRenewedBeforeTheyLapse()
{
    daemon.reset();
    // Stands in for the daemon and grants 10 s at a time, short enough to watch renewals happen.
    NatPmpResponder router(OutsideAddress, 10);
    QVERIFY(router.listening());
    TestWindow window(GamePort);
    window.show();
    check(*window, true);
    QTRY_VERIFY_WITH_TIMEOUT(!successAddress(*window).isEmpty(), LineTimeoutMs);
    // Renewing at half of 10 s puts requests at about 0, 5 and 10 s, well inside the 30 s allowed.
    // The gaps of about 5 s then stay below the 9 s limit.
    QTRY_VERIFY_WITH_TIMEOUT(router.mappingRequests().size() >= 3, 30000);
    const auto requests = router.mappingRequests();
    // Each asked again before the 10 s granted by the one before ran out.
    for (size_t i = 1; i < requests.size(); ++i)
        QVERIFY2(requests[i] - requests[i - 1] < 9s, qPrintable(QString::number((requests[i] - requests[i - 1]).count())));
    check(*window, false);
    QTRY_COMPARE_WITH_TIMEOUT(router.deletions(), 1, LineTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(routerLines(*window).contains(GivenBackLine), LineTimeoutMs);
}

void RouterTest::noRouterIsSaidWithinTheBoundWhileTheWindowAnswers()
{
    daemon.reset();
    // All UDP to the router is dropped, so searches for it meet silence and not an error that
    // would end them early.
    runIn(QStringLiteral("router"), QStringLiteral("nft add table inet deaf; "
                                                   "nft add chain inet deaf input '{ type filter hook input priority -10; }'; "
                                                   "nft add rule inet deaf input meta l4proto udp drop"));
    TestWindow window(GamePort);
    window.show();
    QElapsedTimer attempt;
    attempt.start();
    check(*window, true);
    // The event loop turns all along: the longest wait between two turns.
    qint64 longestGap = 0;
    QElapsedTimer turn;
    turn.start();
    QLineEdit* input = WindowProbe(*window).txtInput();
    // Cleared so that the length of the text can be compared with the number of keys typed.
    input->clear();
    int typed = 0;
    while (routerLines(*window).isEmpty() && attempt.elapsed() < LineTimeoutMs) {
        QTest::keyClick(input, Qt::Key_A);
        ++typed;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // restart() returns the time since the last turn and starts counting again, so a single
        // blocking call in the window shows up as one long gap.
        longestGap = std::max(longestGap, turn.restart());
    }
    const qint64 took = attempt.elapsed();
    // Removed before the first check, since a failing one would leave the router deaf for later
    // cases.
    runIn(QStringLiteral("router"), QStringLiteral("nft delete table inet deaf"));
    QCOMPARE(routerLines(*window), QStringList{routerLogLine({RouterOutcome::NoRouter, {}})});
    QVERIFY2(took <= 5000, qPrintable(QString::number(took)));
    QVERIFY2(longestGap < 250, qPrintable(QString::number(longestGap)));
    // One character for each key: none was lost while the window was looking for a router.
    QCOMPARE(input->text().size(), typed);
    QVERIFY(!internetItem(*window)->isChecked());
}

void RouterTest::theConnectBoxTakesAPort()
{
    // A host on another port than the game's, reached by what is typed.
    QFETCH(QString, typed);
    QFETCH(quint16, port);
    TestWindow host(port);
    host.show();
    // The guest gets a port of its own, as both windows listen on the same machine.
    TestWindow guest(GamePort + 1);
    guest.show();
    // Queued before the trigger, because a box that runs its own event loop holds trigger() until
    // it is closed. The second timer waits one more turn, so the box is there to be found.
    QTimer::singleShot(0, &*guest, [&] {
        QTimer::singleShot(0, &*guest, [&] {
            if (auto* box = guest->findChild<ConnectBox*>()) {
                box->setTextValue(typed);
                box->accept();
            }
        });
    });
    WindowProbe(*guest).mnuConnect()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(*host).state().isHost, LineTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(*guest).state().connected, LineTimeoutMs);
    // The text is kept as typed, port and brackets included, and not as the host parsed from it.
    QCOMPARE(WindowProbe(*guest).windowState().peerAddress, typed);
    QVERIFY(guest.settingsFile().contains(typed.toLatin1()));
}

void RouterTest::theConnectBoxTakesAPort_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<quint16>("port");
    // Each row has its own port, so no row depends on the host before it having released one.
    QTest::newRow("name:port") << QStringLiteral("localhost:24210") << quint16(24210);
    QTest::newRow("a.b.c.d:port") << QStringLiteral("192.168.77.2:24211") << quint16(24211);
    QTest::newRow("[v6]:port") << QStringLiteral("[::1]:24212") << quint16(24212);
}

void RouterTest::quittingGivesThePortBack()
{
    daemon.reset();
    // Answers after 500 ms, so quitting has to wait for the reply.
    NatPmpResponder router(OutsideAddress, 3600, 500ms);
    QVERIFY(router.listening());
    TestWindow window(GamePort);
    window.show();
    check(*window, true);
    QTRY_VERIFY_WITH_TIMEOUT(!successAddress(*window).isEmpty(), LineTimeoutMs);
    // Quitting closes the windows and ends the event loop at once: the port
    // is given back before exec() returns, not left to the router's lease,
    // even by a router slow to answer.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    // Compared at once and not retried: after exec() returns there is no event loop left to finish
    // the job.
    QCOMPARE(router.deletions(), 1);
}

int main(int argc, char* argv[])
{
    // Declared before the application and the test, so it is destroyed after them, when the last
    // daemon no longer uses the folder.
    QTemporaryDir folder(QStringLiteral("/tmp/plintra-router-XXXXXX"));
    folderPath = folder.path();
    // The daemon's log and configuration stay for a look when asked for.
    folder.setAutoRemove(qEnvironmentVariableIsEmpty("PLINTRA_KEEP_ROUTER_LOG"));
    const QString script = QStringLiteral(PLINTRA_ROUTER_SCRIPT);
    // An empty string means nothing is missing; enterSealedNetwork below reports success the same
    // way.
    if (const QString missing = missingProgram(); !missing.isEmpty()) {
        std::printf("SKIP: %s is not installed\n", qPrintable(missing));
        return 77;
    }
    if (const QString why = enterSealedNetwork(script, folderPath); !why.isEmpty()) {
        std::printf("SKIP: %s\n", qPrintable(why));
        return 77;
    }
    // Created only after the network has been entered: on Linux a thread started earlier would
    // stay in the old namespaces.
    QApplication application(argc, argv);
    RouterTest test;
    // The exit code is the number of failed tests, and 0 when all pass.
    return QTest::qExec(&test, argc, argv);
}

#include "router_test.moc"
