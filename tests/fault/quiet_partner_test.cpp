// SPDX-License-Identifier: GPL-3.0-or-later
// Partners that hold the connection without playing: one that stops reading
// while it keeps the window answering it, and one that connects and never
// says a word. Both are let go the way a broken connection is (no intro),
// and the window listens again.
#include "fault_fixture.h"
#include "support/port_block.h"
#include "support/window_probe.h"

#include <QRegularExpression>

using namespace fault;
using namespace std::chrono_literals;

namespace {

constexpr int IntroFrames = 2;
// What the window may hold unsent before it lets a partner go.
constexpr qint64 SendBound = 1024 * 1024;

qint64 unsentBytes(MainWindow* window)
{
    qint64 unsent = 0;
    for (QTcpSocket* socket : WindowProbe(window).sckUser()->findChildren<QTcpSocket*>())
        if (socket->state() == QAbstractSocket::ConnectedState)
            unsent += socket->bytesToWrite();
    return unsent;
}

void openWithIntro(WindowUnderTest& w, quint16 port)
{
    w.open(port, 0.75, IntroFrames);
    QTRY_VERIFY_WITH_TIMEOUT(w.framesShown == IntroFrames && !WindowProbe(w.window).tmrStart()->isActive(), 5000);
}

// A window that lets a partner go whose first byte takes longer than 300 ms.
void openImpatient(WindowUnderTest& w, quint16 port)
{
    w.patience.firstByteWithin = 300ms;
    openWithIntro(w, port);
}

} // namespace

class QuietPartnerTest : public QObject {
    Q_OBJECT

    PortBlock ports{TestPorts::QuietPartner};

private slots:
    // Every RestartReady is answered with a HostHello; a partner that sends
    // them and reads nothing would pile the answers up in our memory.
    void partnerThatNeverReads()
    {
        const quint16 neverReadsPort = ports.next();
        WindowUnderTest w;
        openWithIntro(w, neverReadsPort);
        WindowProbe(w.window).stateForSetUp().playerName = QString(10'000, u'n');
        RawPartner partner(neverReadsPort, 4096);
        QVERIFY(partner.connectedOk);
        QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(w.window).state().connected, 5000);

        qint64 mostUnsent = 0;
        int sent = 0;
        while (WindowProbe(w.window).state().connected && sent < 5000) {
            QVERIFY(partner.write(QByteArray(50, '7')));
            sent += 50;
            QTest::qWait(2);
            mostUnsent = std::max(mostUnsent, unsentBytes(w.window));
        }
        qInfo("let go after %d RestartReady, at most %lld bytes unsent", sent, mostUnsent);
        QVERIFY2(!WindowProbe(w.window).state().connected, "the partner that never reads is still connected");
        QVERIFY(mostUnsent <= SendBound);
        QCOMPARE(w.framesShown, IntroFrames);  // let go as a failed connection, not as a closed one
        expectResetAndListening(w.window, neverReadsPort);
    }

    void partnerThatNeverSpeaks()
    {
        const quint16 silentPort = ports.next();
        WindowUnderTest w;
        openImpatient(w, silentPort);
        RawPartner partner(silentPort);
        QVERIFY(partner.connectedOk);
        QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(w.window).state().connected, 5000);
        QVERIFY(partner.waitForGreeting());
        QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe(w.window).state().connected, 5000);
        QCOMPARE(w.framesShown, IntroFrames);
        expectResetAndListening(w.window, silentPort);
    }

    // An honest guest answers the hello at once and may then think as long as it likes.
    void partnerThatAnswersAndThenThinks()
    {
        const quint16 speaksPort = ports.next();
        WindowUnderTest w;
        openImpatient(w, speaksPort);
        RawPartner partner(speaksPort);
        QVERIFY(partner.connectedOk);
        QVERIFY(partner.waitForGreeting());
        QVERIFY(partner.write("2G\xe4st"));
        QTest::qWait(1000);
        QVERIFY(WindowProbe(w.window).state().connected);
        QCOMPARE(WindowProbe(w.window).state().opponentName, QStringLiteral("Gäst"));
    }
};

QTEST_MAIN(QuietPartnerTest)
#include "quiet_partner_test.moc"
