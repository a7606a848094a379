// SPDX-License-Identifier: GPL-3.0-or-later
// A partner that writes as fast as loopback allows: 100,000 chat lines, or
// 10 MB of random bytes. The window keeps handling other events meanwhile,
// logs what it can apply, and afterwards plays on as usual. And one chat line
// of two megabytes with nowhere to break it.
//
// A chat line has no end, so everything one read brings after a "3" is one
// log line. A read that begins inside a line begins with no type digit and is
// dropped whole. The chat lines here hold no digit, so each log line is a run
// of whole lines from the stream, the last of them perhaps cut short.
#include "fault_fixture.h"
#include "support/port_block.h"
#include "support/window_probe.h"
#include "window/log_view.h"

#include <QAccessible>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <random>
#include <thread>

using namespace fault;

namespace {

constexpr int ChatLines = 100'000;
constexpr qsizetype RandomBytes = 10 * 1024 * 1024;
constexpr int StartLogLines = 4;

// "Flodare> rad " and four letters that count the line: no digit anywhere.
QByteArray chatPayload(int line)
{
    QByteArray payload("Flodare> rad ");
    for (int place = 0; place < 4; ++place) {
        payload.insert(13, char('a' + line % 26));
        line /= 26;
    }
    return payload;
}

// Bytes the partner has written that the window's side has not yet taken
// in: a full receive buffer keeps them in the sender's queue.
qint64 bytesNotYetSent(int partnerSocket)
{
    int queued = 0;
    ::ioctl(partnerSocket, SIOCOUTQ, &queued);
    return queued;
}

// The log lines after the start lines, as the window's log holds them.
QStringList floodLogLines(MainWindow* window)
{
    QStringList lines = window->logText().split(QStringLiteral("\r\n"));
    return lines.mid(StartLogLines);
}

struct FloodOutcome {
    int clicksDuringFlood = 0;
    int ticksDuringFlood = 0;
    qint64 bytesWritten = 0;
    qint64 millisecondsToHandle = 0;
};

} // namespace

class FloodTest : public QObject {
    Q_OBJECT

    PortBlock ports{TestPorts::Flood};

private:
    // Writes `stream` from a thread of its own while a timer ticks on the
    // window's thread and clicks the board once the first of the flood is in
    // the log; returns once the window has handled every byte.
    void flood(WindowUnderTest& w, RawPartner& partner, const std::vector<QByteArray>& writes, FloodOutcome& outcome)
    {
        std::atomic<bool> written = false;
        QElapsedTimer clock;
        clock.start();
        std::thread writer([&] {
            for (const QByteArray& bytes : writes) {
                if (!partner.write(bytes))
                    break;
                outcome.bytesWritten += bytes.size();
            }
            written = true;
        });
        const auto floodGoingOn = [&] {
            return !written || bytesNotYetSent(partner.fd) > 0 || bytesNotYetHandled(*w) > 0;
        };
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (!floodGoingOn())
                return;
            ++outcome.ticksDuringFlood;
            if (outcome.clicksDuringFlood == 0 && WindowProbe(*w).state().myTurn) {
                click(w.window, 0, 0);
                ++outcome.clicksDuringFlood;
            }
        });
        ticker.start();
        while (floodGoingOn() && clock.elapsed() < 60000)
            QTest::qWait(5);
        outcome.millisecondsToHandle = clock.elapsed();
        ticker.stop();
        const bool handled = !floodGoingOn();
        if (!handled)
            ::shutdown(partner.fd, SHUT_RDWR);  // lets a writer stuck in send() go
        writer.join();
        QVERIFY2(handled, "the window did not handle the flood within a minute");
        qint64 total = 0;
        for (const QByteArray& bytes : writes)
            total += bytes.size();
        QCOMPARE(outcome.bytesWritten, total);
    }

    // The window as host with the first move, and a raw partner connected as
    // its guest; null when it did not come to that.
    static std::unique_ptr<RawPartner> partnerOf(WindowUnderTest& w, quint16 port)
    {
        w.open(port, 0.75);
        auto partner = std::make_unique<RawPartner>(port);
        const auto ready = [&] { return WindowProbe(*w).state().connected && WindowProbe(*w).state().myTurn; };
        if (!partner->connectedOk || !QTest::qWaitFor(ready, 5000))
            return nullptr;
        return partner;
    }

    // After the flood: a GuestHello is answered, a chat line is logged. The
    // hello waits behind whatever of the flood the log has still to show, a
    // few frames' worth a turn: on a machine whose every core is busy that
    // takes seconds.
    void expectPlayOnAsUsual(WindowUnderTest& w, RawPartner& partner)
    {
        constexpr int AfterFloodMs = 60000;
        partner.readAvailable();
        QVERIFY(partner.write("2Namn"));
        QTRY_COMPARE_WITH_TIMEOUT(WindowProbe(*w).state().opponentName, QStringLiteral("Namn"), AfterFloodMs);
        QByteArray reply;
        QTRY_VERIFY_WITH_TIMEOUT((reply += partner.readAvailable()).startsWith('4'), AfterFloodMs);
        QCOMPARE(reply, "4" + QByteArray::number(WindowProbe(*w).state().hostStarts));
        QVERIFY(partner.write("3Efter> hej"));
        QTRY_VERIFY_WITH_TIMEOUT(w->logText().endsWith(QStringLiteral("\r\nEfter> hej")), AfterFloodMs);
        QVERIFY(WindowProbe(*w).state().connected);
    }

private slots:
    void chatFlood()
    {
        const quint16 chatFloodPort = ports.next();
        WindowUnderTest w;
        const std::unique_ptr<RawPartner> partner = partnerOf(w, chatFloodPort);
        QVERIFY2(partner, "no partner connected to the window as its guest");

        std::vector<QByteArray> writes;
        writes.reserve(ChatLines);
        for (int line = 0; line < ChatLines; ++line)
            writes.push_back('3' + chatPayload(line));
        FloodOutcome outcome;
        flood(w, *partner, writes, outcome);
        if (QTest::currentTestFailed())
            return;

        // The click that came in the middle of the flood was handled.
        QCOMPARE(outcome.clicksDuringFlood, 1);
        QCOMPARE(WindowProbe(*w).state().board(0, 0), OwnStone);
        QVERIFY(partner->readAvailable().endsWith(moveBytes(0, 0)));

        // Every chat line's text is in the log, in order, and nothing else:
        // a read may end inside a line, and the next read then carries its
        // rest. The lines hold no "3", so only the type digits are left out.
        const QStringList logged = floodLogLines(w.window);
        QVERIFY(!logged.isEmpty());
        QVERIFY(logged.front().startsWith(QString::fromLatin1(chatPayload(0))));
        QByteArray sent;
        for (int line = 0; line < ChatLines; ++line)
            sent += chatPayload(line);
        QString shown = logged.join(QString());
        shown.remove(u'3');
        QCOMPARE(shown.size(), sent.size());
        QVERIFY(shown == QString::fromLatin1(sent));
        qInfo("%d chat lines in %lld log lines; handled in %lld ms, %d timer ticks during the flood",
              ChatLines, qlonglong(logged.size()), outcome.millisecondsToHandle, outcome.ticksDuringFlood);

        // The last chat line may have run to a length that is a segment size,
        // and the window then takes the next read as its rest: a short chat
        // line ends that, whichever way it is taken, before the hello comes.
        QVERIFY(partner->write("3x"));
        QTRY_VERIFY_WITH_TIMEOUT(bytesNotYetSent(partner->fd) == 0 && bytesNotYetHandled(*w) == 0, 5000);
        expectPlayOnAsUsual(w, *partner);
    }

    // Chat lines one segment each, 5,000 a second, as a flooding partner's
    // typed lines come: the log takes them in a few times a frame, not once
    // a line, and every line is there in order, for a screen reader too.
    void pacedChatFloodShownInFrames()
    {
        WindowUnderTest w;
        const std::unique_ptr<RawPartner> partner = partnerOf(w, ports.next());
        QVERIFY2(partner, "no partner connected to the window as its guest");
        const int noDelay = 1;
        ::setsockopt(partner->fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        constexpr int Lines = 3'000;
        LogView* log = WindowProbe(*w).txtOutput();
        const int linesBefore = log->lineCount();
        int changes = 0;
        QObject::connect(log->document(), &QTextDocument::contentsChanged, [&] { ++changes; });

        std::atomic<bool> written = false;
        std::thread writer([&] {
            const auto start = std::chrono::steady_clock::now();
            for (int line = 0; line < Lines; ++line) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(line * 200));
                if (!partner->write('3' + chatPayload(line)))
                    break;
            }
            written = true;
        });
        // The program's own event loop, which waits for events; QTest's waits
        // sleep between rounds and so gather lines into fewer reads.
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (written && bytesNotYetSent(partner->fd) == 0 && bytesNotYetHandled(*w) == 0)
                loop.quit();
        });
        check.start(5);
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        loop.exec();
        writer.join();
        QVERIFY(written);

        QStringList logged = floodLogLines(w.window).mid(linesBefore - StartLogLines);
        QByteArray sent;
        for (int line = 0; line < Lines; ++line)
            sent += chatPayload(line);
        QString shown = logged.join(QString());
        shown.remove(u'3');
        QVERIFY(shown == QString::fromLatin1(sent));
        QVERIFY2(changes <= Lines / 10, qPrintable(QStringLiteral("the log changed %1 times for %2 lines in %3 log lines")
                                                      .arg(changes).arg(Lines).arg(logged.size())));
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(log);
        QVERIFY(reader && reader->textInterface());
        const QString readOut = reader->textInterface()->text(0, reader->textInterface()->characterCount());
        QCOMPARE(readOut, w->logText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        expectPlayOnAsUsual(w, *partner);
    }

    // A partner that floods the log and leaves. Its last line waits in the
    // socket while the log catches up, and the end of the connection waits
    // for it: without the window spinning meanwhile, and after every line.
    void chatFloodThenGone()
    {
        const quint16 port = ports.next();
        WindowUnderTest w;
        const std::unique_ptr<RawPartner> partner = partnerOf(w, port);
        QVERIFY2(partner, "no partner connected to the window as its guest");
        LogView* log = WindowProbe(*w).txtOutput();
        const int linesBefore = log->lineCount();
        // A megabyte of chat has the log owe the most it ever does.
        QByteArray flood;
        QByteArray sent;
        for (int line = 0; sent.size() < 1024 * 1024; ++line) {
            flood += '3' + chatPayload(line);
            sent += chatPayload(line);
        }
        const QByteArray last("Flodare> sista raden");
        const auto shownSoFar = [&] {
            QString shown = floodLogLines(w.window).mid(linesBefore - StartLogLines).join(QString());
            return shown.remove(u'3');
        };
        // The log owes its frames for 0.64 s: a test held up longer than that
        // by a busy machine floods it again.
        QByteArray allSent;
        bool backlogged = false;
        for (int attempt = 0; attempt < 5 && !backlogged; ++attempt) {
            QVERIFY(partner->write(flood));
            allSent += sent;
            QTRY_VERIFY_WITH_TIMEOUT(shownSoFar().size() == allSent.size(), 30000);
            backlogged = log->isBacklogged();
        }
        QVERIFY2(backlogged, "the log shows the next line at once: nothing would wait");

        // The program's own event loop, which waits for events as a spin does not.
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (!WindowProbe(*w).state().connected)
                loop.quit();
        });
        QElapsedTimer held;
        timespec cpuBefore{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuBefore);
        held.start();
        QVERIFY(partner->write('3' + last));
        ::shutdown(partner->fd, SHUT_WR);
        check.start(5);
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        loop.exec();
        timespec cpuAfter{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuAfter);
        const qint64 heldFor = held.elapsed();
        const qint64 cpu = (cpuAfter.tv_sec - cpuBefore.tv_sec) * 1000 + (cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1'000'000;
        QVERIFY2(!WindowProbe(*w).state().connected, "the end of the connection never came");
        qInfo("the last line and the end waited %lld ms, and took %lld ms of the processors", heldFor, cpu);
        // Waiting for the log costs nothing; a spin costs as much as the wait.
        QVERIFY2(cpu * 4 < std::max<qint64>(heldFor, 100),
                 qPrintable(QStringLiteral("%1 ms of the processors while the end waited %2 ms").arg(cpu).arg(heldFor)));

        QTest::qWait(200);
        QStringList logged = floodLogLines(w.window).mid(linesBefore - StartLogLines);
        QCOMPARE(logged.count(QStringLiteral("Ej ansluten.")), 1);
        QCOMPARE(logged.takeLast(), QStringLiteral("Ej ansluten."));
        QCOMPARE(logged.takeLast(), QString::fromLatin1(last));
        QString shown = logged.join(QString());
        QVERIFY(shown.remove(u'3') == QString::fromLatin1(allSent));
        expectResetAndListening(w.window, port);
    }

    void unbrokenChatLine_data()
    {
        QTest::addColumn<QByteArray>("unit");
        QTest::newRow("one letter") << QByteArray("x");
        QTest::newRow("words joined by no-break spaces") << QByteArray("ord\xa0");
    }

    // Two megabytes with nowhere to break a line, in one read: laying such a
    // line out once took Qt minutes. It is logged as sent, and the window goes on.
    void unbrokenChatLine()
    {
        const quint16 unbrokenLinePort = ports.next();
        QFETCH(QByteArray, unit);
        WindowUnderTest w;
        w.open(unbrokenLinePort);
        QByteArray message("3");
        while (message.size() < 2 * 1024 * 1024)
            message += unit;
        w->receiveBytes(message);
        w->AppendLog(QStringLiteral("efter"));
        QVERIFY(w->logText().endsWith(QStringLiteral("\r\n") + QString::fromLatin1(message.sliced(1))
                                      + QStringLiteral("\r\nefter")));
        w->receiveBytes("2Namn");
        QCOMPARE(WindowProbe(*w).state().opponentName, QStringLiteral("Namn"));
    }

    // More chat than the log keeps, in reads of 64 KiB (a log line each): the
    // oldest lines go, the newest is whole, and the window goes on.
    void floodPastTheLogBound()
    {
        const quint16 pastTheBoundPort = ports.next();
        WindowUnderTest w;
        w.open(pastTheBoundPort);
        const LogBound bound;
        constexpr qsizetype ReadBytes = 64 * 1024;
        const qsizetype reads = bound.textCeiling / ReadBytes + 64;
        const auto read = [](qsizetype number) {
            QByteArray bytes = "3" + chatPayload(int(number));
            while (bytes.size() < ReadBytes)
                bytes += " ord";
            return bytes;
        };
        for (qsizetype number = 0; number < reads; ++number)
            w->receiveBytes(read(number));
        const LogView* log = WindowProbe(*w.operator->()).txtOutput();
        QVERIFY(log->textLength() <= bound.textCeiling);
        QVERIFY(log->textLength() > bound.textCeiling - ReadBytes - 2);
        const QString text = w->logText();
        QCOMPARE(text.size(), log->textLength());
        const QString newest = QString::fromLatin1(read(reads - 1).sliced(1));
        QVERIFY(text.endsWith(QStringLiteral("\r\n") + newest));
        const qsizetype kept = log->lineCount();
        QVERIFY(text.startsWith(QString::fromLatin1(read(reads - kept).sliced(1)) + QStringLiteral("\r\n")));
        w->receiveBytes("2Namn");
        QCOMPARE(WindowProbe(*w).state().opponentName, QStringLiteral("Namn"));
    }

    void randomFlood()
    {
        const quint16 randomFloodPort = ports.next();
        WindowUnderTest w;
        const std::unique_ptr<RawPartner> partner = partnerOf(w, randomFloodPort);
        QVERIFY2(partner, "no partner connected to the window as its guest");

        std::mt19937 random(20'26);
        std::vector<QByteArray> writes;
        // Writes of every size, so that reads start at many places.
        std::uniform_int_distribution<qsizetype> writeSize(1, 8192);
        for (qsizetype at = 0, size = 0; at < RandomBytes; at += size) {
            size = std::min(writeSize(random), RandomBytes - at);
            QByteArray bytes(size, Qt::Uninitialized);
            for (char& byte : bytes)
                byte = char(random());
            writes.push_back(bytes);
        }
        // The window answers what it takes for a HostHello or a RestartRequest;
        // the partner reads it away so that the window is never held up.
        std::atomic<bool> draining = true;
        std::thread drain([&] {
            while (draining)
                if (partner->readAvailable().isEmpty())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        FloodOutcome outcome;
        flood(w, *partner, writes, outcome);
        draining = false;
        drain.join();
        if (QTest::currentTestFailed())
            return;

        for (const CellValue cell : WindowProbe(*w).state().board.cells)
            QVERIFY(cell == EmptyCell || cell == OwnStone || cell == OpponentStone);
        qInfo("10 MB handled in %lld ms, %d timer ticks during the flood, log of %d lines",
              outcome.millisecondsToHandle, outcome.ticksDuringFlood, WindowProbe(*w).txtOutput()->document()->blockCount());
        // Random bytes may end inside a text, where a partner's next hello
        // would read as more of it; a whole move ends any text.
        QVERIFY(partner->write(moveBytes(16, 16)));
        expectPlayOnAsUsual(w, *partner);
    }
};

QTEST_MAIN(FloodTest)
#include "flood_test.moc"
