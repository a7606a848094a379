// SPDX-License-Identifier: GPL-3.0-or-later
// What playing over the internet decides without a router: which outside
// addresses a friend can reach, where the connect box's text connects, when
// a lease is renewed, and the address the player is given.

#include "net/connection_defaults.h"
#include "router/internet_text.h"

#include <QTest>

using namespace std::chrono_literals;

// Checks the text and number rules of playing over the internet as plain function calls, with no
// window, network or router. Three of the tests are driven by tables: Qt runs the slot with the
// _data suffix first, then the slot of the same name once for each row, where QFETCH reads the
// columns by name. The other two hold their cases inline. The tests share no state, so they can
// run in any order.
class InternetTextTest : public QObject {
    Q_OBJECT

private slots:
    void outsideAddresses_data();
    void outsideAddresses();
    void connectTargets_data();
    void connectTargets();
    void renewalAtHalfTheLease();
    void friendAddresses_data();
    void friendAddresses();
    void linesSayWhatHappened();
};

void InternetTextTest::outsideAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("public") << "81.2.69.1" << true;
    QTest::newRow("just below 10/8") << "9.255.255.255" << true;
    QTest::newRow("10/8") << "10.0.0.1" << false;
    QTest::newRow("just past 10/8") << "11.0.0.0" << true;
    QTest::newRow("100.64/10 first") << "100.64.0.0" << false;
    QTest::newRow("100.64/10 last") << "100.127.255.255" << false;
    QTest::newRow("past 100.64/10") << "100.128.0.0" << true;
    QTest::newRow("before 100.64/10") << "100.63.255.255" << true;
    QTest::newRow("169.254/16") << "169.254.1.1" << false;
    QTest::newRow("172.16/12 first") << "172.16.0.1" << false;
    // A /12 leaves four bits of the second octet free, so 16 + 15 = 31 is the last value inside
    // and 172.32 is outside again.
    QTest::newRow("172.16/12 last") << "172.31.255.255" << false;
    QTest::newRow("past 172.16/12") << "172.32.0.1" << true;
    QTest::newRow("192.0.0/24") << "192.0.0.9" << false;
    QTest::newRow("192.0.1") << "192.0.1.1" << true;
    QTest::newRow("192.168/16") << "192.168.1.1" << false;
    QTest::newRow("198.18/15 first") << "198.18.0.1" << false;
    QTest::newRow("198.18/15 last") << "198.19.255.255" << false;
    QTest::newRow("past 198.18/15") << "198.20.0.1" << true;
    QTest::newRow("0.0.0.0") << "0.0.0.0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("loopback") << "127.0.0.1" << false;
    QTest::newRow("multicast") << "224.0.0.1" << false;
    QTest::newRow("broadcast") << "255.255.255.255" << false;
    QTest::newRow("not an address") << "router" << false;
    QTest::newRow("octet past 255") << "81.2.69.256" << false;
    QTest::newRow("three octets") << "81.2.69" << false;
    // QString's number parsing accepts "+2" as 2, so a parser built on it has to refuse the sign
    // itself for this row to hold.
    QTest::newRow("signed octet") << "81.+2.69.1" << false;
    QTest::newRow("IPv6") << "2a0e::1" << false;
}

void InternetTextTest::outsideAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, reachable);
    QCOMPARE(isPublicOutsideAddress(address), reachable);
}

// Text that cannot be split into a host and a port from 1 to 65535 is kept whole as the host, with
// the fallback port: "h:65536" gives the host "h:65536", not "h".
void InternetTextTest::connectTargets_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("host");
    QTest::addColumn<quint16>("port");
    QTest::newRow("name") << "example.net" << "example.net" << GamePort;
    // The cast is needed: a value must have the exact type its column was added with, and a plain
    // int does not match quint16.
    QTest::newRow("name:port") << "example.net:2000" << "example.net" << quint16(2000);
    QTest::newRow("a.b.c.d") << "81.2.69.1" << "81.2.69.1" << GamePort;
    QTest::newRow("a.b.c.d:port") << "81.2.69.1:15234" << "81.2.69.1" << quint16(15234);
    QTest::newRow("[v6]:port") << "[::1]:24000" << "::1" << quint16(24000);
    QTest::newRow("[v6]") << "[2a0e::1]" << "2a0e::1" << GamePort;
    QTest::newRow("bare IPv6 stays an address") << "2a0e::1" << "2a0e::1" << GamePort;
    // Split at the last colon this would be "fe80:" and port 15. Without brackets, the last group
    // has to stay part of the address.
    QTest::newRow("bare IPv6 ending in digits") << "fe80::15" << "fe80::15" << GamePort;
    QTest::newRow("spaces around") << "  example.net:2000 " << "example.net" << quint16(2000);
    QTest::newRow("port 65535") << "h:65535" << "h" << quint16(65535);
    QTest::newRow("port 0 is no port") << "h:0" << "h:0" << GamePort;
    QTest::newRow("port past 65535") << "h:65536" << "h:65536" << GamePort;
    QTest::newRow("port not a number") << "h:x1" << "h:x1" << GamePort;
    QTest::newRow("empty port") << "h:" << "h:" << GamePort;
    QTest::newRow("only a port") << ":2000" << ":2000" << GamePort;
    QTest::newRow("signed port") << "h:+80" << "h:+80" << GamePort;
    QTest::newRow("unclosed bracket") << "[::1:80" << "[::1:80" << GamePort;
    QTest::newRow("bracket, bad port") << "[::1]:99999" << "[::1]:99999" << GamePort;
    QTest::newRow("bracket, text after") << "[::1]x" << "[::1]x" << GamePort;
}

void InternetTextTest::connectTargets()
{
    QFETCH(QString, typed);
    QFETCH(QString, host);
    QFETCH(quint16, port);
    const ConnectTarget target = parseConnectTarget(typed, GamePort);
    QCOMPARE(target.host, host);
    QCOMPARE(target.port, port);
}

void InternetTextTest::renewalAtHalfTheLease()
{
    // Half the lease, counted in milliseconds: 3 s gives 3 * 500 = 1500 ms, so an odd number of
    // seconds is not rounded down.
    QCOMPARE(renewalDelay(3600), 1800s);
    QCOMPARE(renewalDelay(10), 5s);
    QCOMPARE(renewalDelay(3), 1500ms);
    // A router that grants a second or less is asked again every second, not in a spin.
    QCOMPARE(renewalDelay(1), 1s);
    // Permanent: never renewed.
    QCOMPARE(renewalDelay(0), 0ms);
    // 4294967295 * 500 is 2147483647500, far beyond 32 bits. The cast keeps the expected value in
    // 64 bits, so the case fails if renewalDelay multiplies in 32.
    QCOMPARE(renewalDelay(0xffffffffu), std::chrono::milliseconds(std::uint64_t(0xffffffffu) * 500));
}

void InternetTextTest::friendAddresses_data()
{
    QTest::addColumn<quint16>("outsidePort");
    QTest::addColumn<QString>("ipv6");
    QTest::addColumn<quint16>("listenPort");
    QTest::addColumn<QString>("address");
    QTest::newRow("game port") << GamePort << "" << GamePort << "81.2.69.1";
    // The IPv4 part carries the router's outside port when that differs from the game port. The
    // window still listens on GamePort here, yet the friend has to type 15234.
    QTest::newRow("another outside port") << quint16(15234) << "" << GamePort << "81.2.69.1:15234";
    // The IPv6 address is bracketed even without a port, a form parseConnectTarget also reads.
    QTest::newRow("with IPv6") << GamePort << "2a0e::2" << GamePort << "81.2.69.1 eller [2a0e::2]";
    QTest::newRow("both on another port") << quint16(15240) << "2a0e::2" << quint16(15240)
                                          << "81.2.69.1:15240 eller [2a0e::2]:15240";
}

void InternetTextTest::friendAddresses()
{
    QFETCH(quint16, outsidePort);
    QFETCH(QString, ipv6);
    QFETCH(quint16, listenPort);
    QFETCH(QString, address);
    QCOMPARE(friendAddress(QStringLiteral("81.2.69.1"), outsidePort, ipv6, listenPort), address);
}

void InternetTextTest::linesSayWhatHappened()
{
    QCOMPARE(routerLogLine({RouterOutcome::Opened, QStringLiteral("81.2.69.1:15234")}),
             QStringLiteral("Din vän på internet kan ansluta till 81.2.69.1:15234"));
    QVERIFY(routerLogLine({RouterOutcome::Refused, QStringLiteral("UPnP 606: Action not authorized")})
                .contains(QStringLiteral("(UPnP 606: Action not authorized)")));
    QVERIFY(routerLogLine({RouterOutcome::SharedAddress, QStringLiteral("100.64.5.1")}).contains(QStringLiteral("100.64.5.1")));
    // Every outcome has a line of its own, and only success gives an address to a friend.
    QStringList lines;
    // The list is written by hand, so a new outcome is covered only once it is added here.
    for (RouterOutcome outcome : {RouterOutcome::Opened, RouterOutcome::NoRouter, RouterOutcome::Refused,
                                  RouterOutcome::SharedAddress, RouterOutcome::GivenBack, RouterOutcome::NotListening}) {
        const QString line = routerLogLine({outcome, QStringLiteral("x")});
        QVERIFY(!line.isEmpty());
        // Comparing two booleans fails both when success lacks the prefix and when another outcome
        // has it. The router tests find the friend's address by this prefix.
        QCOMPARE(line.startsWith(QString::fromUtf16(SuccessLineStart)), outcome == RouterOutcome::Opened);
        QVERIFY(!lines.contains(line));
        lines.append(line);
    }
}

// No application object is created, so the functions tested here must not need one.
QTEST_APPLESS_MAIN(InternetTextTest)
#include "internet_text_test.moc"
