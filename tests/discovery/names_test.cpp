// SPDX-License-Identifier: GPL-3.0-or-later
// The name a window announces itself under, and how text from the network
// is made fit to show.

#include "discovery/discovery.h"

#include <QSysInfo>
#include <QTest>

class NamesTest : public QObject {
    Q_OBJECT
private slots:
    void announcedName_data();
    void announcedName();
    void shownPlain_data();
    void shownPlain();
};

void NamesTest::announcedName_data()
{
    QTest::addColumn<QString>("playerName");
    QTest::addColumn<QString>("announced");
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("the player's name") << QStringLiteral("Anna") << QStringLiteral("Anna");
    QTest::newRow("no name yet: the machine's") << QString() << QSysInfo::machineHostName().left(63);
    // A DNS label holds 63 bytes of UTF-8; a character is never cut in two.
    QTest::newRow("63 bytes kept") << QString(63, u'a') << QString(63, u'a');
    QTest::newRow("64 bytes cut") << QString(64, u'a') << QString(63, u'a');
    QTest::newRow("two-byte letters") << QString(40, u'å') << QString(31, u'å');
    QTest::newRow("emoji not split") << QString(62, u'a') + emoji << QString(62, u'a');
    QTest::newRow("emoji that fits") << QString(59, u'a') + emoji << QString(59, u'a') + emoji;
}

void NamesTest::announcedName()
{
    QFETCH(QString, playerName);
    QFETCH(QString, announced);
    QCOMPARE(instanceName(playerName), announced);
}

void NamesTest::shownPlain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("plain") << QStringLiteral("Anna på nätet") << QStringLiteral("Anna på nätet");
    QTest::newRow("markup stays text") << QStringLiteral("<b>x</b>") << QStringLiteral("<b>x</b>");
    QTest::newRow("line break and escape") << QStringLiteral("a\nb\x1b") << QStringLiteral("a\ufffdb\ufffd");
    QTest::newRow("direction override") << QStringLiteral("a\u202eb") << QStringLiteral("a\ufffdb");
    // Printable by Unicode's letter, but each starts a new line in a list row.
    QTest::newRow("line and paragraph separators") << QStringLiteral("Anna\u2028x\u2029") << QStringLiteral("Anna\ufffdx\ufffd");
    // Padding that would push the host out of view, in any kind of blank.
    QTest::newRow("run of spaces folded") << QStringLiteral("Anna") + QString(40, u' ') + QStringLiteral("(anna-pc.local)")
                                          << QStringLiteral("Anna (anna-pc.local)");
    QTest::newRow("other blanks folded to one space") << QStringLiteral("a\u00a0\u2003\u3000 b  ") << QStringLiteral("a b ");
    QTest::newRow("folded before it is cut") << QString(70, u' ') + QString(70, u'x') << u' ' + QString(62, u'x');
    QTest::newRow("cut to the bound") << QString(80, u'x') << QString(63, u'x');
    QTest::newRow("emoji counts once") << QString(62, u'x') + emoji + u'y' << QString(62, u'x') + emoji;
}

void NamesTest::shownPlain()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(plainNetworkText(text, 63), shown);
}

QTEST_APPLESS_MAIN(NamesTest)
#include "names_test.moc"
