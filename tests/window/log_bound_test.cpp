// The log keeps a bounded past: the oldest lines go first, the newest line
// is whole (or, longer than the text budget, cut with "…"), and below the
// bound nothing changes. The rules are checked on a small bound, then the
// log's own bound once on each side.
#include "window/log_view.h"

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
    // copies and goes as the one line it is.
    void longLinesInPieces()
    {
        LogView log(nullptr, LogBound{3, 30'000, 52'000, 10});
        log.resize(157, 243);
        log.show();
        const QString words = longLine(30'000);
        QString unbroken(20'000, u'x');
        unbroken[7'000] = QChar(0x00A0);
        log.appendLine(QStringLiteral("först"));
        log.appendLine(words);
        log.appendLine(unbroken);
        QVERIFY(log.document()->blockCount() > 3);
        QCOMPARE(log.text(), QStringLiteral("först\r\n") + words + QStringLiteral("\r\n") + unbroken);
        QCOMPARE(log.textLength(), log.text().size());

        log.selectAll();
        log.copy();
        QString copied = unbroken;
        copied[7'000] = u' ';  // as Qt copies a no-break space
        QString pasted = QApplication::clipboard()->text();
        pasted.remove(QChar(0x200B));  // the breaks shown in the unbroken stretch
        QCOMPARE(pasted, QStringLiteral("först\n") + words + u'\n' + copied);

        // Over the ceiling: the first line and all pieces of the second go.
        const QString last = longLine(29'000);
        log.appendLine(last);
        QCOMPARE(log.text(), unbroken + QStringLiteral("\r\n") + last);
        QCOMPARE(log.lineCount(), 2);
        QCOMPARE(log.textLength(), log.text().size());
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
