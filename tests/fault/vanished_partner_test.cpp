// SPDX-License-Identifier: GPL-3.0-or-later
// A partner that vanishes without a word (no FIN, no reset: a pulled cable, a
// machine switched off) is found by TCP keepalive, and the window lets it go
// as a broken connection. The test runs in a network of its own, where a
// firewall rule makes the partner vanish; the keepalive times are shortened.
#include "fault_fixture.h"
#include "support/port_block.h"
#include "support/skip_program.h"
#include "support/window_probe.h"

#include <QStandardPaths>

#include <sched.h>

#include <fstream>

using namespace fault;
using namespace std::chrono_literals;

namespace {

constexpr int IntroFrames = 2;

constexpr int CommandMs = 60000;

bool nft(const QString& command)
{
    return nftBounded(command, CommandMs);
}

// A network of this process's own, with only its loopback, up.
bool enterNetworkOfOwn()
{
    if (::unshare(CLONE_NEWNET) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    return runBounded(QStringLiteral("ip"),
                      {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")},
                      CommandMs);
}

} // namespace

class VanishedPartnerTest : public QObject {
    Q_OBJECT

    PortBlock ports{TestPorts::VanishedPartner};

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("nft")).isEmpty())
            skipProgram(QStringLiteral("needs nft, to make the partner vanish"));
        if (!enterNetworkOfOwn())
            skipProgram(QStringLiteral("needs a network namespace of its own (root, or user namespaces) and ip"));
    }

    void vanishedPartnerIsLetGo()
    {
        const quint16 vanishPort = ports.next();
        WindowUnderTest w;
        w.patience.keepAliveIdle = 1s;
        w.patience.keepAliveInterval = 1s;
        w.patience.keepAliveProbes = 2;
        w.open(vanishPort, 0.75, IntroFrames);
        QTRY_VERIFY_WITH_TIMEOUT(w.framesShown == IntroFrames && !WindowProbe(w.window).tmrStart()->isActive(), 5000);
        RawPartner partner(vanishPort);
        QVERIFY(partner.connectedOk);
        QVERIFY(partner.waitForGreeting());
        QVERIFY(partner.write("2Borta"));
        QTRY_COMPARE_WITH_TIMEOUT(WindowProbe(w.window).state().opponentName, QStringLiteral("Borta"), 5000);

        const QString port = QString::number(vanishPort);
        QVERIFY(nft(QStringLiteral("add table inet vanish")));
        QVERIFY(nft(QStringLiteral("add chain inet vanish out { type filter hook output priority 0 ; }")));
        QVERIFY(nft(QStringLiteral("add rule inet vanish out tcp dport ") + port + QStringLiteral(" drop")));
        QVERIFY(nft(QStringLiteral("add rule inet vanish out tcp sport ") + port + QStringLiteral(" drop")));
        QElapsedTimer vanished;
        vanished.start();
        QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe(w.window).state().connected, 15000);
        qInfo("the vanished partner was let go after %lld ms", vanished.elapsed());
        QVERIFY(nft(QStringLiteral("delete table inet vanish")));
        QCOMPARE(w.framesShown, IntroFrames);  // as a failed connection: no intro
        expectResetAndListening(w.window, vanishPort);
    }
};

QTEST_MAIN(VanishedPartnerTest)
#include "vanished_partner_test.moc"
