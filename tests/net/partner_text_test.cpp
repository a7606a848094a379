// SPDX-License-Identifier: GPL-3.0-or-later
// What the partner sends is shown as it is: its control characters appear as
// symbols in the log and the status line, so that a partner's CR or LF never
// starts a log line of its own, and the log reads whole, as text, through the
// accessibility interface and the clipboard, whatever came before.

#include "net_fixture.h"

#include "support/window_probe.h"

#include <QAccessible>
#include <QClipboard>

using namespace nettest;

namespace {

const QString StartupLog = QStringLiteral("plintra v.0.8.4\r\nSkriv in ditt namn\r\ngenom att skriva:\r\n/namn [dittnamn]");

} // namespace

class PartnerTextTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void chatLineStaysOneLine_data();
    void chatLineStaysOneLine();
    void partnerNameInTheStatusLine_data();
    void partnerNameInTheStatusLine();
    void logReadsWholeAfterControls();

private:
    PortBlock ports{TestPorts::NetPartnerText};
    std::unique_ptr<Player> player;
};

void PartnerTextTest::init()
{
    player = std::make_unique<Player>(ports.next());
    NET_CHECK(player->show());
    // The partner's messages arrive as from a connection.
    WindowProbe(**player).stateForSetUp().connected = true;
}

void PartnerTextTest::cleanup()
{
    player.reset();
}

void PartnerTextTest::chatLineStaysOneLine_data()
{
    QTest::addColumn<QByteArray>("chat");
    QTest::addColumn<QString>("line");

    QTest::newRow("a line that fakes the game's own") << QByteArray("Eve> hej\r\nEj ansluten.")
                                                      << QStringLiteral("Eve> hej\u240D\u240AEj ansluten.");
    QTest::newRow("a lone CR") << QByteArray("Eve> a\rb") << QStringLiteral("Eve> a\u240Db");
    QTest::newRow("a lone LF") << QByteArray("Eve> a\nb") << QStringLiteral("Eve> a\u240Ab");
    QTest::newRow("NUL") << QByteArray("Eve> a\0b", 8) << QStringLiteral("Eve> a\u2400b");
    QTest::newRow("TAB and ESC") << QByteArray("Eve> \t\x1b[31m") << QStringLiteral("Eve> \u2409\u241B[31m");
    QTest::newRow("DEL and the bytes Windows-1252 leaves undefined")
        << QByteArray("Eve> \x7f\x81\x8d\x8f\x90\x9d") << QStringLiteral("Eve> \u2421\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("Windows-1252 text as it was") << QByteArray("Eve> \x80 \xe5\xe4\xf6 \x93x\x94")
                                                 << QStringLiteral("Eve> € åäö “x”");
}

void PartnerTextTest::chatLineStaysOneLine()
{
    QFETCH(QByteArray, chat);
    QFETCH(QString, line);
    (*player)->receiveBytes("3" + chat);
    QCOMPARE((*player)->logText(), StartupLog + QStringLiteral("\r\n") + line);
    QCOMPARE(WindowProbe(**player).txtOutput()->document()->blockCount(), 5);
}

void PartnerTextTest::partnerNameInTheStatusLine_data()
{
    QTest::addColumn<bool>("ownMove");
    QTest::newRow("the partner starts") << false;
    QTest::newRow("after my move") << true;
}

void PartnerTextTest::partnerNameInTheStatusLine()
{
    QFETCH(bool, ownMove);
    const WindowProbe probe(**player);
    // As the guest: the host's hello carries its name, then who starts.
    (*player)->receiveBytes(QByteArray("1Eve\r\nEj ansluten.\x81"));
    probe.stateForSetUp().connected = true;
    (*player)->receiveBytes(ownMove ? "40" : "41");
    if (ownMove) {
        QVERIFY(probe.state().myTurn);
        clickCell(**player, 3, 3);
    }
    QCOMPARE(probe.lblStatus()->text(), QStringLiteral("Väntar på att Eve\u240D\u240AEj ansluten.\uFFFD ska lägga"));
    // The name itself is kept as it came.
    QCOMPARE(probe.state().opponentName, QStringLiteral("Eve\r\nEj ansluten.\u0081"));
}

void PartnerTextTest::logReadsWholeAfterControls()
{
    const WindowProbe probe(**player);
    (*player)->receiveBytes(QByteArray("3Eve> a\0b\rc\nd\x1b" "e\x81" "f", 17));
    (*player)->receiveBytes("3Eve> sista raden");
    const QString lines = StartupLog + QStringLiteral("\r\nEve> a\u2400b\u240Dc\u240Ad\u241Be\uFFFDf\r\nEve> sista raden");
    QCOMPARE((*player)->logText(), lines);
    QString paragraphs = lines;
    paragraphs.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(probe.txtOutput())->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), int(paragraphs.size()));
    QCOMPARE(text->text(0, text->characterCount()), paragraphs);

    QApplication::clipboard()->clear();
    probe.txtOutput()->setFocus();
    QTest::keyClick(probe.txtOutput(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(probe.txtOutput(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), paragraphs);
}

QTEST_MAIN(PartnerTextTest)
#include "partner_text_test.moc"
