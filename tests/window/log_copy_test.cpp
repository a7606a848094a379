// SPDX-License-Identifier: GPL-3.0-or-later
// Copying much of the log: past a mebibyte the copy is plain text alone,
// made once, and as it reads (a long line whole, Qt's characters changed as
// Qt changes them). At the log's bound the window goes on answering its
// partner while the whole log is selected and copied.
#include "support/port_block.h"
#include "support/raw_partner.h"
#include "support/test_window.h"
#include "support/window_probe.h"
#include "window/log_view.h"
#include "window/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

PortBlock ports{TestPorts::WindowLogCopy};
constexpr int RichCopyBound = 1024 * 1024;

// "rad 000012: ord0 ord1 ..." of `length` characters.
QString logLine(int number, qsizetype length)
{
    QString line = QStringLiteral("rad %1:").arg(number, 6, 10, QChar(u'0'));
    for (int word = 0; line.size() < length; ++word)
        line += QStringLiteral(" ord%1").arg(word);
    return line.first(length);
}

QString asCopied(QString text)
{
    return text.replace(QChar::Nbsp, u' ');
}

} // namespace

class LogCopyTest : public QObject {
    Q_OBJECT
private slots:
    // Lines around a long line that the log holds in pieces, and one with a
    // no-break space; the selection from `from` to `to` characters into the
    // LF-joined text.
    void largeCopy_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("toFromEnd");
        QTest::addColumn<bool>("rich");
        QTest::newRow("all of it: plain text alone") << 0 << 0 << false;
        QTest::newRow("from inside a line to inside another") << 250'005 << 7 << false;
        QTest::newRow("from inside each long line") << 30'000 << 0 << false;
        QTest::newRow("from inside a long line's piece") << 100'000 << 0 << false;
        QTest::newRow("a mebibyte, just: as Qt copies it") << 0 << -RichCopyBound << true;
    }

    void largeCopy()
    {
        QFETCH(int, from);
        QFETCH(int, toFromEnd);
        QFETCH(bool, rich);
        LogView log(nullptr);
        QStringList lines;
        QString unbroken(40'000, u'x');
        unbroken[35'000] = QChar::Nbsp;
        lines.append(unbroken);
        lines.append(logLine(-1, 200'000));
        for (int number = 0; number < 8'000; ++number)
            lines.append(logLine(number, 150));
        for (const QString& line : lines)
            log.appendLine(line);
        const QString joined = lines.join(u'\n');
        const int to = toFromEnd > 0 ? int(joined.size()) - toFromEnd : toFromEnd < 0 ? from - toFromEnd : int(joined.size());
        QVERIFY(joined.size() > RichCopyBound + 300'000);

        QTextCursor selection(log.document());
        selection.setPosition(log.positionOf(from));
        selection.setPosition(log.positionOf(to), QTextCursor::KeepAnchor);
        // Measured in the document, where the long lines' pieces add a
        // paragraph each: just at the bound there.
        if (rich) {
            const int end = selection.selectionStart() + RichCopyBound;
            selection.setPosition(end, QTextCursor::KeepAnchor);
        }
        log.setTextCursor(selection);
        log.copy();
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied);
        if (rich) {
            QVERIFY(copied->hasHtml());
        } else {
            QCOMPARE(copied->formats(), QStringList{QStringLiteral("text/plain")});
            QCOMPARE(copied->text(), asCopied(joined.mid(from, to - from)));
        }
    }

    // The whole log at its bound, selected and copied from the keyboard,
    // while the partner asks for a restart: the answer comes within 100 ms.
    void partnerAnsweredDuringCopy()
    {
        const quint16 port = ports.next();
        MainWindow window(testWindowOptions(QDir::tempPath(), port, drawHostStarts(true)));
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!WindowProbe(window).tmrStart()->isActive());
        RawPartner partner(port);
        QVERIFY(partner.connectedOk);
        QVERIFY(partner.waitForGreeting());
        QVERIFY(partner.write("2Gast"));
        QByteArray started;
        QTRY_VERIFY((started += partner.readAvailable()).contains('4'));
        QTRY_VERIFY(WindowProbe(window).state().myTurn);

        LogView* log = WindowProbe(window).txtOutput();
        for (int number = 0; number < 60'000; ++number)
            window.AppendLog(logLine(number, 170));
        QCOMPARE(log->lineCount(), 50'000);
        // As after a flood: the log takes in more once it has shown what it has.
        QTRY_VERIFY_WITH_TIMEOUT(!log->isBacklogged(), 5000);
        const QString whole = log->text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        log->setFocus();

        // The partner's restart request is on its way as the copy starts, so
        // the window can answer it only once the copy is over.
        std::atomic<bool> sent = false;
        std::chrono::steady_clock::time_point sentAt;
        std::atomic<qint64> answeredAfterMs = -1;
        std::thread listener([&] {
            while (!sent)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            QByteArray answer;
            while (!answer.contains('7') && std::chrono::steady_clock::now() - sentAt < std::chrono::seconds(20)) {
                pollfd ready{partner.fd, POLLIN, 0};
                if (::poll(&ready, 1, 10) > 0)
                    answer += partner.readAvailable();
            }
            if (answer.contains('7'))
                answeredAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sentAt).count();
        });
        sentAt = std::chrono::steady_clock::now();
        QVERIFY(partner.write("6"));
        sent = true;
        QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return answeredAfterMs >= 0; }, 20'000));
        listener.join();
        QVERIFY2(answeredAfterMs >= 0, "the partner's restart request was not answered");
        qInfo("the partner's restart request answered after %lld ms", qlonglong(answeredAfterMs));
        QVERIFY2(answeredAfterMs <= 100, qPrintable(QStringLiteral("answered after %1 ms").arg(answeredAfterMs)));
        QCOMPARE(QApplication::clipboard()->text(), whole);
    }
};

QTEST_MAIN(LogCopyTest)
#include "log_copy_test.moc"
