// SPDX-License-Identifier: GPL-3.0-or-later
// The game on a local network with a real Avahi daemon: what a listening
// window announces, what the connect box lists and where choosing an entry
// connects, and a game that behaves as without discovery when there is no
// daemon or no bus. The test program runs in a network of its own (see
// private_network.h) and exits with 77, which CTest reports as skipped,
// where it cannot make one.

#include "net/net_fixture.h"
#include "private_network.h"
#include "support/window_probe.h"

#include "discovery/connect_box.h"
#include "discovery/discovery.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdio>

using namespace nettest;
using namespace avahitest;

namespace {

constexpr int AvahiTimeoutMs = 15000;

PortBlock ports(21200, 21299);

bool hasGame(const QList<BrowsedGame>& games, const QString& name, quint16 port)
{
    for (const BrowsedGame& game : games)
        if (game.name == name && game.port == port)
            return true;
    return false;
}


QStringList listed(const ConnectBox& box)
{
    QStringList entries;
    if (!box.gamesList()->isVisible())
        return entries;
    for (int row = 0; row < box.gamesList()->count(); ++row)
        entries.append(box.gamesList()->item(row)->text());
    return entries;
}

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
        QTRY_COMPARE_WITH_TIMEOUT(listed(box), QStringList{QStringLiteral("Cesar (plintra-test.local)")},
                                  AvahiTimeoutMs);
        other.reset();
        QTRY_COMPARE_WITH_TIMEOUT(listed(box), QStringList(), AvahiTimeoutMs);
    });

    const QString entry = QStringLiteral("Anna (%1.local)").arg(AvahiHostName);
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
        QTest::mouseClick(box.gamesList()->viewport(), Qt::LeftButton, {},
                          box.gamesList()->visualItemRect(box.gamesList()->item(row)).center());
        QCOMPARE(box.textValue(), QStringLiteral("127.0.0.1"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(*guest).state().connected, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(WindowProbe(*guest).state().opponentName, QStringLiteral("Anna"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(WindowProbe(*host).state().opponentName, QStringLiteral("Bertil"), 5000);
    QVERIFY(WindowProbe(*host).state().isHost);
    QCOMPARE(WindowProbe(*host).lblStatus()->text(), QStringLiteral("Du börjar!"));
    QCOMPARE(WindowProbe(*guest).state().peerAddress, QStringLiteral("127.0.0.1"));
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

    const QString entry = QStringLiteral("Anna (%1.local)").arg(AvahiHostName);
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
    QCOMPARE(WindowProbe(*guest).state().peerAddress, QStringLiteral("127.0.0.1"));
}

// Names and hosts come from anyone on the network: shown as plain text, cut
// to a DNS label's length; a game whose host has no address is not listed.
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
    withConnectBox(*player, [&](ConnectBox& box) {
        const QString shown = QStringLiteral("<b>fet</b>\ufffd") + QString(52, u'x') + QStringLiteral(" (plintra-test.local)");
        QTRY_COMPARE_WITH_TIMEOUT(listed(box), QStringList{shown}, AvahiTimeoutMs);
        QTest::qWait(1000);
        QCOMPARE(listed(box), QStringList{shown});
    });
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
        std::printf("SKIP: no network of the test's own (%s)\n", qPrintable(unavailable));
        return 77;
    }
    QApplication app(argc, argv);
    if (const QString missing = missingProgram(); !missing.isEmpty()) {
        std::printf("SKIP: %s is not installed\n", qPrintable(missing));
        return 77;
    }
    AvahiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "avahi_test.moc"
