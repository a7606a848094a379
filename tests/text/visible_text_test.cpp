// SPDX-License-Identifier: GPL-3.0-or-later
// What a partner's text looks like once it is fit to show: control characters
// become symbols of their own, everything else stays as it came.

#include "text/visible_text.h"
#include "text/windows1252.h"

#include <QTest>

// Checks visibleText() in two ways: a table of inputs with the exact text expected for each, and a
// sweep over all 256 byte values decoded by fromWindows1252(). The table fixes which symbol stands
// for which control character, while the sweep only demands that no control character is left and
// that the length is kept.
class VisibleTextTest : public QObject {
    Q_OBJECT
private slots:
    void shownAsSymbols_data();
    void shownAsSymbols();
    void everyByteFromTheWireShows();
};

void VisibleTextTest::shownAsSymbols_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("plain text, blanks kept") << " Eve>  hej ~ " << " Eve>  hej ~ ";
    // In Windows-1252 these signs sit on bytes 0x80 to 0x9F, but decoded they lie outside C1 (the
    // euro sign is U+20AC), so they must pass unchanged.
    QTest::newRow("Swedish letters and the Windows-1252 signs")
        << QStringLiteral("åäöÅÄÖ €‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ") << QStringLiteral("åäöÅÄÖ €‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
    // U+00A0 is the first character after C1, so this row guards the upper edge of that range.
    QTest::newRow("no-break space and soft hyphen are not controls")
        << QStringLiteral("a\u00A0b\u00ADc") << QStringLiteral("a\u00A0b\u00ADc");

    // C0: each its own Control Picture.
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QStringLiteral("a\u2400b");
    // The symbol is U+2400 plus the control's code: tab, 0x09, gives U+2409.
    QTest::newRow("TAB") << "a\tb" << QStringLiteral("a\u2409b");
    QTest::newRow("a lone CR") << "Eve> hej\rEj ansluten." << QStringLiteral("Eve> hej\u240DEj ansluten.");
    QTest::newRow("a lone LF") << "Eve> hej\nEj ansluten." << QStringLiteral("Eve> hej\u240AEj ansluten.");
    // The pair is not merged: two characters in, two symbols out.
    QTest::newRow("CR LF") << "Eve> hej\r\nEj ansluten." << QStringLiteral("Eve> hej\u240D\u240AEj ansluten.");
    QTest::newRow("ESC starting a terminal sequence") << "\x1b[2J" << QStringLiteral("\u241B[2J");
    QTest::newRow("the last C0, U+001F") << "\x1f" << QStringLiteral("\u241F");
    QTest::newRow("only controls") << "\x01\x02\x03" << QStringLiteral("\u2401\u2402\u2403");

    // DEL falls outside the C0 sum: its symbol is U+2421, not U+2400 + 0x7F.
    QTest::newRow("DEL") << "a\x7f" << QStringLiteral("a\u2421");

    // C1: all one symbol.
    QTest::newRow("the five bytes Windows-1252 leaves undefined")
        << QStringLiteral("\u0081\u008D\u008F\u0090\u009D") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("the ends of C1") << QStringLiteral("\u0080\u009F") << QStringLiteral("\uFFFD\uFFFD");
}

void VisibleTextTest::shownAsSymbols()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(visibleText(text), shown);
}

void VisibleTextTest::everyByteFromTheWireShows()
{
    QByteArray bytes;
    // An int, because an 8-bit counter would wrap before reaching 256.
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    const QString shown = visibleText(fromWindows1252(bytes));
    // One character for each byte, which also lets the index below name the byte in the failure
    // message.
    QCOMPARE(shown.size(), 256);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t c = shown[i].unicode();
        // Rejects U+0000 to U+001F and U+007F to U+009F. Byte 0x0A passes because it shows as
        // U+240A.
        QVERIFY2(c >= 0x20 && (c < 0x7F || c > 0x9F), qPrintable(QStringLiteral("byte %1 shows as U+%2")
                                                                      .arg(i)
                                                                      .arg(int(c), 4, 16, QChar(u'0'))));
    }
}

QTEST_APPLESS_MAIN(VisibleTextTest)
#include "visible_text_test.moc"
