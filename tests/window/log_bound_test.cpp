// SPDX-License-Identifier: GPL-3.0-or-later
// The log keeps a bounded past: the oldest lines go first, the newest line
// is whole (or, longer than the text budget, cut with "…"), and below the
// bound nothing changes. The rules are checked on a small bound, then the
// log's own bound once on each side.
#include "window/log_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Three lines at least, 20 characters of text (CR LF counted) while more
// lines than that are held; never more than 40 characters or 6 lines.
constexpr LogBound SmallBound{3, 20, 40, 6};

QString joined(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

// Words, so that the line can break: "w0000 w0001 ...".
QString longLine(qsizetype length)
{
    QString line;
    for (int word = 0; line.size() < length; ++word)
        line += QStringLiteral("w%1 ").arg(word, 4, 10, QChar(u'0'));
    return line.first(length);
}

} // namespace

class LogBoundTest : public QObject {
    Q_OBJECT
private slots:
    void smallBound_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("kept");
        const QString six(6, u'x');
        const QString fifteen(15, u'y');

        QTest::newRow("below the bound") << QStringList{"a", "b"} << QStringList{"a", "b"};
        // 4 + 2 + 4 + 2 + 4 + 2 + 2 = 20 characters in four lines.
        QTest::newRow("exactly at the text budget") << QStringList{"aaaa", "bbbb", "cccc", "dd"}
                                                    << QStringList{"aaaa", "bbbb", "cccc", "dd"};
        QTest::newRow("one character over it: the oldest line goes")
            << QStringList{"aaaa", "bbbb", "cccc", "ddd"} << QStringList{"bbbb", "cccc", "ddd"};
        QTest::newRow("over the budget in no more lines than the minimum")
            << QStringList{six, six, six} << QStringList{six, six, six};
        QTest::newRow("over the budget, one line over the minimum")
            << QStringList{"1" + six, six, six, six} << QStringList{six, six, six};
        QTest::newRow("a long line pushes older lines out down to the minimum")
            << QStringList{"a", "b", "c", "d", QString(19, u'z')} << QStringList{"c", "d", QString(19, u'z')};
        QTest::newRow("the text ceiling goes before the line minimum")
            << QStringList{"1" + fifteen, fifteen, fifteen} << QStringList{fifteen, fifteen};
        QTest::newRow("the line ceiling goes before the text budget")
            << QStringList{"a", "", "", "", "", "", ""} << QStringList{"", "", "", "", "", ""};
        QTest::newRow("a line longer than the budget is cut with an ellipsis")
            << QStringList{"a", QString(25, u'z')} << QStringList{"a", QString(19, u'z') + u'…'};
        QTest::newRow("a line's own line breaks make lines that go one by one")
            << QStringList{"1\n2\n3", "4", "5", "6", "7"} << QStringList{"2", "3", "4", "5", "6", "7"};
    }

    void smallBound()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, kept);
        LogView log(nullptr, SmallBound);
        for (const QString& line : lines)
            log.appendLine(line);
        QCOMPARE(log.text(), joined(kept));
        QCOMPARE(log.lineCount(), kept.size());
        QCOMPARE(log.textLength(), log.text().size());
        QCOMPARE(log.textCursor().position(), log.document()->characterCount() - 1);
    }

    // A line far longer than a paragraph is laid out in pieces; it reads,
    // copies, goes and is read out by a screen reader as the one line it is,
    // with nothing added to it.
    void longLinesInPieces()
    {
        LogView log(nullptr, LogBound{3, 60'000, 80'000, 10});
        log.resize(157, 243);
        log.show();
        const QString words = longLine(30'000);
        QString unbroken(20'000, u'x');
        unbroken[7'000] = QChar(0x00A0);
        unbroken[9'215] = QChar(0xD83D);  // a surrogate pair where a piece would end
        unbroken[9'216] = QChar(0xDE00);
        const QString mixed = QStringLiteral("kort ") + QString(3'000, u'y') + QStringLiteral(" slut");
        log.appendLine(QStringLiteral("först"));
        log.appendLine(words);
        log.appendLine(unbroken);
        log.appendLine(mixed);
        QVERIFY(log.document()->blockCount() > 4);
        const QStringList lines{QStringLiteral("först"), words, unbroken, mixed};
        QCOMPARE(log.text(), joined(lines));
        QCOMPARE(log.textLength(), log.text().size());
        QVERIFY(!log.document()->toPlainText().contains(QChar(0x200B)));
        for (QTextBlock block = log.document()->begin(); block.isValid(); block = block.next())
            QVERIFY(!block.text().isEmpty() && !block.text().front().isLowSurrogate());

        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&log);
        QVERIFY(reader && reader->textInterface());
        QAccessibleTextInterface* readText = reader->textInterface();
        const QString lfJoined = lines.join(u'\n');
        QCOMPARE(readText->characterCount(), lfJoined.size());
        QCOMPARE(readText->text(0, readText->characterCount()), lfJoined);
        QCOMPARE(reader->text(QAccessible::Value), lfJoined);
        QCOMPARE(readText->cursorPosition(), lfJoined.size());
        // A stretch across the joins of the unbroken line's pieces.
        const int from = int(lfJoined.indexOf(unbroken)) + 500;
        QCOMPARE(readText->text(from, from + 3'000), lfJoined.mid(from, 3'000));
        readText->setSelection(0, from, from + 3'000);
        int start = -1;
        int end = -1;
        readText->selection(0, &start, &end);
        QCOMPARE(start, from);
        QCOMPARE(end, from + 3'000);
        QCOMPARE(log.textCursor().selectedText().remove(QChar::ParagraphSeparator), unbroken.mid(500, 3'000));

        log.selectAll();
        log.copy();
        QString copied = lines.join(u'\n');
        copied.replace(QChar(0x00A0), u' ');  // as Qt copies a no-break space
        QCOMPARE(QApplication::clipboard()->text(), copied);

        // Over the ceiling: the first lines go with all their pieces.
        const QString last = longLine(29'000);
        log.appendLine(last);
        QCOMPARE(log.text(), joined({unbroken, mixed, last}));
        QCOMPARE(log.lineCount(), 3);
        QCOMPARE(log.textLength(), log.text().size());
        QCOMPARE(readText->text(0, readText->characterCount()), QStringList({unbroken, mixed, last}).join(u'\n'));
        QCOMPARE(readText->cursorPosition(), readText->characterCount());
    }

    void ownBound_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("lineLength");
        QTest::addColumn<int>("keptLines");
        // 60,000 short lines are 0.8 MiB: all of them stay.
        QTest::newRow("short lines: the text budget keeps them") << 60'000 << 12 << 60'000;
        // 50,010 lines of 200 characters are 9.6 MiB: 50,000 of them stay.
        QTest::newRow("long lines: the line minimum keeps them") << 50'010 << 200 << 50'000;
        // 70 lines of 256 Ki characters: 63 fit into 16 Mi with their line ends.
        QTest::newRow("very long lines: the text ceiling") << 70 << 256 * 1024 << 63;
    }

    void ownBound()
    {
        QFETCH(int, lineCount);
        QFETCH(int, lineLength);
        QFETCH(int, keptLines);
        LogView log(nullptr);
        const QString body = longLine(lineLength - 7);
        const auto line = [&](int number) { return QStringLiteral("%1 ").arg(number, 6, 10, QChar(u'0')) + body; };
        for (int number = 0; number < lineCount; ++number)
            log.appendLine(line(number));
        QCOMPARE(log.lineCount(), keptLines);
        QCOMPARE(log.textLength(), log.text().size());
        const QString text = log.text();
        QVERIFY(text.startsWith(line(lineCount - keptLines) + QStringLiteral("\r\n")));
        QVERIFY(text.endsWith(QStringLiteral("\r\n") + line(lineCount - 1)));
    }
};

QTEST_MAIN(LogBoundTest)
#include "log_bound_test.moc"
