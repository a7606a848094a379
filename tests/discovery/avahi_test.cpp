// SPDX-License-Identifier: GPL-3.0-or-later
// The game on a local network with a real Avahi daemon: what a listening
// window announces, what the connect box lists and where choosing an entry
// connects, and a game that behaves as without discovery when there is no
// daemon or no bus. The test program runs in a network of its own (see
// private_network.h) and exits with 77, which CTest reports as skipped,
// where it cannot make one.

#include "net/net_fixture.h"
#include "private_network.h"
#include "support/skip_program.h"
#include "support/window_probe.h"

#include "discovery/connect_box.h"
#include "discovery/discovery.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdio>

using namespace nettest;
using namespace avahitest;

namespace {

constexpr int AvahiTimeoutMs = 15000;

PortBlock ports(TestPorts::DiscoveryAvahi);

bool hasGame(const QList<BrowsedGame>& games, const QString& name, quint16 port)
{
    for (const BrowsedGame& game : games)
        if (game.name == name && game.port == port)
            return true;
    return false;
}


// The box's rows, top to bottom, as "name | host"; a greyed row starts with "~".
QStringList listed(const ConnectBox& box)
{
    QStringList entries;
    if (!box.gamesList()->isVisible())
        return entries;
    for (int row = 0; row < box.gamesList()->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = box.gamesList()->topLevelItem(row);
        entries.append((item->flags() & Qt::ItemIsEnabled ? QString() : QStringLiteral("~")) + item->text(0)
                       + QStringLiteral(" | ") + item->text(1));
    }
    return entries;
}

QPoint rowCentre(const ConnectBox& box, int row)
{
    return box.gamesList()->visualItemRect(box.gamesList()->topLevelItem(row)).center();
}

QStringList publishArguments(const QString& name, quint16 port, const QString& host = QString())
{
    QStringList arguments{QStringLiteral("-s")};
    if (!host.isEmpty())
        arguments << QStringLiteral("-H") << host;
    return arguments << name << QStringLiteral("_plintra._tcp") << QString::number(port);
}

// A host name with an address of its own, announced as long as the object lives.
std::unique_ptr<Publisher> hostAt(const QString& host, const QString& address)
{
    return std::make_unique<Publisher>(QStringList{QStringLiteral("-a"), QStringLiteral("-R"), host, address});
}

using Publishers = std::vector<std::unique_ptr<Publisher>>;

// Opens the window's connect box and runs `inside` with it; the box is
// cancelled afterwards unless `inside` has closed it.
void withConnectBox(MainWindow& window, const std::function<void(ConnectBox&)>& inside)
{
    bool ran = false;
    QTimer::singleShot(0, &window, [&] {
        QTimer::singleShot(0, &window, [&] {
            auto* box = window.findChild<ConnectBox*>();
            if (!box)
                return;
            ran = true;
            inside(*box);
            if (box->isVisible())
                box->reject();
        });
    });
    WindowProbe(window).mnuConnect()->trigger();
    QVERIFY2(ran, "the connect box did not open");
}

QStringList messages;

// What the program says, without the offscreen platform's remarks on the box.
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (!message.contains(QStringLiteral("propagateSizeHints")))
        messages.append(message);
}

} // namespace

class AvahiTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listeningWindowIsAnnounced();
    void collidingNameTakesAvahisAlternative();
    void connectBoxListsOthersAndConnects();
    void connectBoxListByKeyboardConnects();
    void connectBoxShowsNetworkTextPlainAndBounded();
    void unresolvableNamesHideNoGame();
    void hostThatGetsAnAddressLaterIsListed();
    void goneGamesMakeRoomForWaitingOnes();
    void rowsStayWhileGamesComeAndGo();
    void withoutAvahiNothingChanges_data();
    void withoutAvahiNothingChanges();
    void daemonStartedLaterIsUsed();

private:
    bool announces(const QString& name, quint16 port) { return hasGame(daemons.games(), name, port); }
    bool announcesOnPort(quint16 port)
    {
        for (const BrowsedGame& game : daemons.games())
            if (game.port == port)
                return true;
        return false;
    }

    Daemons daemons;
};

void AvahiTest::init()
{
    QVERIFY(daemons.startBus());
    const QByteArray test = QTest::currentTestFunction();
    if (test != "withoutAvahiNothingChanges" && test != "daemonStartedLaterIsUsed")
        QVERIFY(daemons.startAvahi());
}

void AvahiTest::cleanup()
{
    daemons.stopAvahi();
    daemons.stopBus();
}

// Announced while listening, under the machine's name until the player has
// one; gone while a partner is connected and back once it has left; gone
// with the window. A window that cannot listen announces nothing.
void AvahiTest::listeningWindowIsAnnounced()
{
    const quint16 port = ports.next();
    auto host = std::make_unique<Player>(port);
    NET_CHECK(host->show());
    const QString machineName = instanceName(QString());
    QTRY_VERIFY_WITH_TIMEOUT(announces(machineName, port), AvahiTimeoutMs);
    QVERIFY(hasGame(browseGames(), machineName, port));

    typeLine(**host, QStringLiteral("/namn Anna"));
    QTRY_VERIFY_WITH_TIMEOUT(announces(QStringLiteral("Anna"), port), AvahiTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!announces(machineName, port), AvahiTimeoutMs);

    Player guest(port);
    NET_CHECK(guest.show());
    QVERIFY(guest->windowTitle().startsWith(QStringLiteral("Err ")));
    answerConnectBox(*guest, QStringLiteral("127.0.0.1"));
    QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(**host).state().connected, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!announcesOnPort(port), AvahiTimeoutMs);

    WindowProbe(*guest).mnuDisconnect()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe(**host).state().connected, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(announces(QStringLiteral("Anna"), port), AvahiTimeoutMs);
    QCOMPARE(browseGames().size(), 1);

    // The disconnect item while listening ends the announcement as well.
    WindowProbe(**host).mnuDisconnect()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!announcesOnPort(port), AvahiTimeoutMs);
    answerConnectBox(**host, QStringLiteral("127.0.0.1"));
    QTRY_VERIFY_WITH_TIMEOUT((*host)->logText().endsWith(QStringLiteral("Ej ansluten.")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(announces(QStringLiteral("Anna"), port), AvahiTimeoutMs);

    // Closed as a player closes it; the window deletes itself.
    (*host)->close();
    QTRY_VERIFY_WITH_TIMEOUT(!announcesOnPort(port), AvahiTimeoutMs);
    QVERIFY(!host->window);
}

void AvahiTest::collidingNameTakesAvahisAlternative()
{
    const quint16 port = ports.next();
    Publisher other({QStringLiteral("-s"), QStringLiteral("Anna"), QStringLiteral("_plintra._tcp"),
                     QString::number(ports.next())});
    QTRY_VERIFY_WITH_TIMEOUT(announces(QStringLiteral("Anna"), port + 1), AvahiTimeoutMs);
    Player host(port);
    NET_CHECK(host.show());
    typeLine(*host, QStringLiteral("/namn Anna"));
    QTRY_VERIFY_WITH_TIMEOUT(announces(QStringLiteral("Anna #2"), port), AvahiTimeoutMs);
}

// The second window's box lists the first, not itself; choosing the entry
// puts its address in the field, and OK connects there.
void AvahiTest::connectBoxListsOthersAndConnects()
{
    const quint16 port = ports.next();
    Player host(port, drawHostStarts(true));
    NET_CHECK(host.show());
    typeLine(*host, QStringLiteral("/namn Anna"));
    Player guest(port);
    NET_CHECK(guest.show());
    typeLine(*guest, QStringLiteral("/namn Bertil"));
    QTRY_VERIFY_WITH_TIMEOUT(announces(QStringLiteral("Anna"), port), AvahiTimeoutMs);

    // The host's own box: its own game is not there, the other announcer is,
    // until it goes.
    withConnectBox(*host, [&](ConnectBox& box) {
        auto other = std::make_unique<Publisher>(QStringList{QStringLiteral("-s"), QStringLiteral("Cesar"),
                                                             QStringLiteral("_plintra._tcp"), QString::number(port)});
        QTRY_COMPARE_WITH_TIMEOUT(listed(box), QStringList{QStringLiteral("Cesar | plintra-test.local")},
                                  AvahiTimeoutMs);
        other.reset();
        QTRY_COMPARE_WITH_TIMEOUT(listed(box), QStringList{QStringLiteral("~Cesar | plintra-test.local")},
                                  AvahiTimeoutMs);
    });

    const QString entry = QStringLiteral("Anna | %1.local").arg(AvahiHostName);
    withConnectBox(*guest, [&](ConnectBox& box) {
        QTRY_VERIFY_WITH_TIMEOUT(listed(box).contains(entry), AvahiTimeoutMs);
        // The box is still the address box it always was.
        QCOMPARE(box.windowTitle(), QStringLiteral("Anslut"));
        QCOMPARE(box.labelText(), QStringLiteral("Skriv in ett IP att ansluta till:"));
        QCOMPARE(box.okButtonText(), QStringLiteral("OK"));
        QCOMPARE(box.cancelButtonText(), QStringLiteral("Avbryt"));
        QCOMPARE(box.textValue(), QStringLiteral("localhost"));
        auto* okButton = box.findChild<QPushButton*>();
        auto* field = box.findChild<QLineEdit*>();
        QVERIFY(okButton && field);
        // In the box's column, between the field and the buttons.
        QTRY_VERIFY(field->geometry().bottom() < box.gamesList()->geometry().top());
        QVERIFY(box.gamesList()->geometry().bottom() < box.mapFromGlobal(okButton->mapToGlobal(QPoint(0, 0))).y());
        const int row = int(listed(box).indexOf(entry));
        QTest::mouseClick(box.gamesList()->viewport(), Qt::LeftButton, {}, rowCentre(box, row));
        QCOMPARE(box.textValue(), QStringLiteral("127.0.0.1"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(*guest).state().connected, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(WindowProbe(*guest).state().opponentName, QStringLiteral("Anna"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(WindowProbe(*host).state().opponentName, QStringLiteral("Bertil"), 5000);
    QVERIFY(WindowProbe(*host).state().isHost);
    QCOMPARE(WindowProbe(*host).lblStatus()->text(), QStringLiteral("Du börjar!"));
    QCOMPARE(WindowProbe(*guest).windowState().peerAddress, QStringLiteral("127.0.0.1"));
    QVERIFY(guest.settingsFile().contains("\r\nIP 127.0.0.1\r\n"));
}

// By keyboard, as a screen reader user goes: the field holds an address
// where nobody plays; Tab into the named list reaches the listed game and
// chooses it, and Return on the list connects to that game.
void AvahiTest::connectBoxListByKeyboardConnects()
{
    const quint16 port = ports.next();
    Player host(port, drawHostStarts(true));
    NET_CHECK(host.show());
    typeLine(*host, QStringLiteral("/namn Anna"));
    Player guest(port);
    NET_CHECK(guest.show());
    typeLine(*guest, QStringLiteral("/namn Bertil"));
    QTRY_VERIFY_WITH_TIMEOUT(announces(QStringLiteral("Anna"), port), AvahiTimeoutMs);

    const QString entry = QStringLiteral("Anna | %1.local").arg(AvahiHostName);
    withConnectBox(*guest, [&](ConnectBox& box) {
        QTRY_VERIFY_WITH_TIMEOUT(listed(box) == QStringList{entry}, AvahiTimeoutMs);
        auto* field = box.findChild<QLineEdit*>();
        QVERIFY(field);
        box.activateWindow();
        field->setFocus();
        box.setTextValue(QStringLiteral("192.0.2.1"));
        QTest::keyClick(field, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), box.gamesList());
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box.gamesList());
        QVERIFY(list);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Spel på nätverket"));
        QVERIFY(box.gamesList()->currentItem() && box.gamesList()->currentItem()->isSelected());
        QCOMPARE(box.textValue(), QStringLiteral("127.0.0.1"));
        QTest::keyClick(box.gamesList(), Qt::Key_Return);
    });
    QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(*guest).state().connected, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(WindowProbe(*guest).state().opponentName, QStringLiteral("Anna"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(WindowProbe(*host).state().opponentName, QStringLiteral("Bertil"), 5000);
    QCOMPARE(WindowProbe(*guest).windowState().peerAddress, QStringLiteral("127.0.0.1"));
}

// Names and hosts come from anyone on the network: shown as plain text on
// one line, cut to a DNS label's length, the host in a column of its own; a
// game whose host has no address is not listed.
void AvahiTest::connectBoxShowsNetworkTextPlainAndBounded()
{
    const quint16 port = ports.next();
    Player player(port);
    NET_CHECK(player.show());
    const QString longName = QStringLiteral("<b>fet</b>\x01") + QString(60, u'x');
    Publisher rich({QStringLiteral("-s"), longName.left(63), QStringLiteral("_plintra._tcp"), QString::number(port)});
    Publisher nowhere({QStringLiteral("-s"), QStringLiteral("-H"), QStringLiteral("nowhere.local"),
                       QStringLiteral("Ingen"), QStringLiteral("_plintra._tcp"), QString::number(port)});
    Publisher elsewhere({QStringLiteral("-s"), QStringLiteral("Annan"), QStringLiteral("_plintra._tcp"),
                         QString::number(port + 50)});
    // Names that would pass for another line or another game's host.
    Publisher lines(publishArguments(QStringLiteral("Rad\u2028ett\u2029"), port));
    Publisher padded(publishArguments(QStringLiteral("Anna") + QString(30, u' ') + QStringLiteral("(anna-pc.local)"), port));
    withConnectBox(*player, [&](ConnectBox& box) {
        const QString host = QStringLiteral(" | plintra-test.local");
        QStringList shown{QStringLiteral("<b>fet</b>\ufffd") + QString(52, u'x') + host,
                          QStringLiteral("Rad\ufffdett\ufffd") + host, QStringLiteral("Anna (anna-pc.local)") + host};
        shown.sort();
        const auto sorted = [](QStringList rows) {
            rows.sort();
            return rows;
        };
        QTRY_COMPARE_WITH_TIMEOUT(sorted(listed(box)), shown, AvahiTimeoutMs);
        QTest::qWait(1000);
        QCOMPARE(sorted(listed(box)), shown);
        // The host's column is in view and wide enough for it, beside the longest name.
        QTreeWidget& list = *box.gamesList();
        const int hostEnd = list.header()->sectionViewportPosition(1) + list.header()->sectionSize(1);
        QVERIFY(hostEnd <= list.viewport()->width());
        const int hostWidth = list.fontMetrics().horizontalAdvance(QStringLiteral("plintra-test.local"));
        QVERIFY2(list.header()->sectionSize(1) >= hostWidth,
                 qPrintable(QStringLiteral("host column %1 px, host %2 px, list %3 px")
                                .arg(list.header()->sectionSize(1))
                                .arg(hostWidth)
                                .arg(list.viewport()->width())));
    });
}

// A hundred names on hosts without an address never resolve; they hide no
// game, whether it came before them or after.
void AvahiTest::unresolvableNamesHideNoGame()
{
    const quint16 port = ports.next();
    Player player(port);
    NET_CHECK(player.show());
    Publisher before(publishArguments(QStringLiteral("Bertil"), port));
    Publishers ghosts;
    for (int n = 0; n < 100; ++n)
        ghosts.push_back(std::make_unique<Publisher>(
            publishArguments(QStringLiteral("Spam %1").arg(n), port, QStringLiteral("ghost%1.local").arg(n))));
    QTRY_COMPARE_WITH_TIMEOUT(browseNames(), 102, 30000);  // and the window's own
    withConnectBox(*player, [&](ConnectBox& box) {
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(listed(box).contains(QStringLiteral("Bertil | plintra-test.local")), 60000);
        const qint64 first = clock.elapsed();
        Publisher after(publishArguments(QStringLiteral("Cesar"), port));
        clock.restart();
        QTRY_COMPARE_WITH_TIMEOUT(listed(box), (QStringList{QStringLiteral("Bertil | plintra-test.local"),
                                                           QStringLiteral("Cesar | plintra-test.local")}),
                                  60000);
        qInfo("among 100 names that never resolve: the first game listed after %lld ms, one announced later "
              "after %lld ms more",
              first, clock.elapsed());
    });
}

// A game whose host has no address yet is tried again later: once the host
// has one (here after the daemon's first try has given up), it is listed.
void AvahiTest::hostThatGetsAnAddressLaterIsListed()
{
    const quint16 port = ports.next();
    Player player(port);
    NET_CHECK(player.show());
    Publisher game(publishArguments(QStringLiteral("Sen"), port, QStringLiteral("sen.local")));
    QTRY_COMPARE_WITH_TIMEOUT(browseNames(), 2, AvahiTimeoutMs);
    withConnectBox(*player, [&](ConnectBox& box) {
        // The daemon gives up on a host after 5 s.
        QTest::qWait(6000);
        QCOMPARE(listed(box), QStringList());
        const auto host = hostAt(QStringLiteral("sen.local"), QStringLiteral("127.0.0.7"));
        QTRY_COMPARE_WITH_TIMEOUT(listed(box), QStringList{QStringLiteral("Sen | sen.local")}, 30000);
    });
}

// While the list is full, a game waits; it is listed once another goes,
// with the box open all along. The rows already there stay where they are.
void AvahiTest::goneGamesMakeRoomForWaitingOnes()
{
    const quint16 port = ports.next();
    Player player(port);
    NET_CHECK(player.show());
    // The window's own game holds one of the 64 places.
    Publishers fakes;
    for (int n = 0; n < 63; ++n)
        fakes.push_back(std::make_unique<Publisher>(publishArguments(QStringLiteral("Fyll %1").arg(n), port)));
    withConnectBox(*player, [&](ConnectBox& box) {
        QTRY_COMPARE_WITH_TIMEOUT(listed(box).size(), 63, 30000);
        const QStringList full = listed(box);
        Publisher waiting(publishArguments(QStringLiteral("Anna"), port));
        QTRY_VERIFY_WITH_TIMEOUT(announces(QStringLiteral("Anna"), port), AvahiTimeoutMs);
        QTest::qWait(1000);
        QCOMPARE(listed(box), full);
        fakes.erase(fakes.begin(), fakes.begin() + 3);
        QTRY_COMPARE_WITH_TIMEOUT(listed(box).size(), 64, AvahiTimeoutMs);
        QCOMPARE(listed(box).last(), QStringLiteral("Anna | plintra-test.local"));
        QCOMPARE(listed(box).filter(QRegularExpression(QStringLiteral("^~"))).size(), 3);
        for (int row = 0; row < 63; ++row)
            QCOMPARE(listed(box)[row].remove(QRegularExpression(QStringLiteral("^~"))), full[row]);
    });
}

// Rows stay where they are while games come and go: what the player
// double-clicks is what was there, and the address saved is that game's.
void AvahiTest::rowsStayWhileGamesComeAndGo()
{
    const quint16 port = ports.next();
    Player player(port);
    NET_CHECK(player.show());
    std::map<QString, std::unique_ptr<Publisher>> hosts;
    std::map<QString, std::unique_ptr<Publisher>> games;
    const auto publish = [&](const QString& name, const QString& address) {
        const QString host = name.toLower() + QStringLiteral(".local");
        hosts[name] = hostAt(host, address);
        games[name] = std::make_unique<Publisher>(publishArguments(name, port, host));
    };
    const auto row = [](const QString& name) { return name + QStringLiteral(" | ") + name.toLower() + QStringLiteral(".local"); };
    withConnectBox(*player, [&](ConnectBox& box) {
        // One at a time, so that the order they are seen in is known.
        QStringList expected;
        for (const auto& [name, address] : {std::pair{QStringLiteral("Doris"), QStringLiteral("127.0.0.2")},
                                            std::pair{QStringLiteral("Adam"), QStringLiteral("127.0.0.3")},
                                            std::pair{QStringLiteral("Cesar"), QStringLiteral("127.0.0.4")}}) {
            publish(name, address);
            expected.append(row(name));
            QTRY_COMPARE_WITH_TIMEOUT(listed(box), expected, AvahiTimeoutMs);
        }
        // A new game comes last, whatever its name; one that goes is greyed where it was.
        publish(QStringLiteral("Bertil"), QStringLiteral("127.0.0.5"));
        games.erase(QStringLiteral("Adam"));
        QTRY_COMPARE_WITH_TIMEOUT(listed(box),
                                  (QStringList{row("Doris"), u'~' + row("Adam"), row("Cesar"), row("Bertil")}),
                                  AvahiTimeoutMs);
        // A greyed row is not chosen, by a click or by a double-click.
        const QString typed = box.textValue();
        QTest::mouseClick(box.gamesList()->viewport(), Qt::LeftButton, {}, rowCentre(box, 1));
        QTest::mouseDClick(box.gamesList()->viewport(), Qt::LeftButton, {}, rowCentre(box, 1));
        QCOMPARE(box.textValue(), typed);
        QVERIFY(box.isVisible());
        // Aimed at Cesar; Doris goes before the click lands.
        const QPoint aimed = rowCentre(box, 2);
        games.erase(QStringLiteral("Doris"));
        QTRY_COMPARE_WITH_TIMEOUT(listed(box).first(), u'~' + row("Doris"), AvahiTimeoutMs);
        QTest::mouseClick(box.gamesList()->viewport(), Qt::LeftButton, {}, aimed);
        QTest::mouseDClick(box.gamesList()->viewport(), Qt::LeftButton, {}, aimed);
        QVERIFY(!box.isVisible());
    });
    QTRY_COMPARE_WITH_TIMEOUT(WindowProbe(*player).windowState().peerAddress, QStringLiteral("127.0.0.4"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(player.settingsFile().contains("\r\nIP 127.0.0.4\r\n"), 5000);
}

void AvahiTest::withoutAvahiNothingChanges_data()
{
    QTest::addColumn<bool>("bus");
    QTest::newRow("no system bus") << false;
    QTest::newRow("a bus without Avahi") << true;
}

void AvahiTest::withoutAvahiNothingChanges()
{
    QFETCH(bool, bus);
    if (!bus)
        daemons.stopBus();
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    const quint16 port = ports.next();
    {
        Player host(port);
        NET_CHECK(host.show());
        QCOMPARE(host->windowTitle(), QStringLiteral("Plintra"));
        withConnectBox(*host, [&](ConnectBox& box) {
            QTest::qWait(1500);
            QVERIFY(listed(box).isEmpty());
            QVERIFY(box.gamesList()->isHidden());
        });
        Player guest(port);
        NET_CHECK(guest.show());
        answerConnectBox(*guest, QStringLiteral("127.0.0.1"));
        QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(*host).state().connected, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(*guest).state().connected, 5000);
    }
    qInstallMessageHandler(previous);
    QCOMPARE(messages, QStringList());
}

// A daemon that starts after the window is picked up.
void AvahiTest::daemonStartedLaterIsUsed()
{
    const quint16 port = ports.next();
    Player host(port);
    NET_CHECK(host.show());
    typeLine(*host, QStringLiteral("/namn Anna"));
    QTest::qWait(500);
    QVERIFY(daemons.startAvahi());
    QTRY_VERIFY_WITH_TIMEOUT(announces(QStringLiteral("Anna"), port), AvahiTimeoutMs);
}

int main(int argc, char* argv[])
{
    const QString unavailable = enterPrivateNetwork();
    if (!unavailable.isEmpty()) {
        skipProgram(QStringLiteral("no network of the test's own (%1)").arg(unavailable));
    }
    QApplication app(argc, argv);
    if (const QString missing = missingProgram(); !missing.isEmpty()) {
        skipProgram(QStringLiteral("%1 is not installed").arg(missing));
    }
    AvahiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "avahi_test.moc"
