// SPDX-License-Identifier: GPL-3.0-or-later
// A partner's storm of restarts and moves is worked through a slice at a
// time, with the event loop running between the slices; the slices are cut
// only where the receiver gives the same messages as from the whole backlog.
#include "fault_fixture.h"
#include "net/backlog_slice.h"
#include "net/message_codec.h"
#include "support/port_block.h"
#include "support/window_probe.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <random>
#include <thread>

using namespace fault;

namespace {

constexpr qsizetype Slice = 4096;
constexpr int WindowSlice = 1024;  // the most of a backlog the window handles in one turn

// The messages as their wire bytes, to compare.
std::vector<QByteArray> feed(MessageReceiver& receiver, QByteArrayView bytes)
{
    std::vector<QByteArray> encoded;
    for (const Message& message : receiver.feed(bytes))
        encoded.push_back(EncodeMessage(message));
    return encoded;
}

// The messages of `backlog` read whole, and read as two parts cut after
// `cut` bytes, after a read that left `held` (the start of a move) behind.
void expectSameMessages(const QByteArray& held, const QByteArray& backlog, qsizetype cut)
{
    MessageReceiver whole;
    MessageReceiver inParts;
    feed(whole, held);
    feed(inParts, held);
    const std::vector<QByteArray> expected = feed(whole, backlog);
    std::vector<QByteArray> got = feed(inParts, backlog.first(cut));
    for (QByteArray& message : feed(inParts, backlog.sliced(cut)))
        got.push_back(std::move(message));
    QCOMPARE(got, expected);
}

QByteArray times(QByteArrayView unit, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += unit;
    return bytes;
}

} // namespace

class StormTest : public QObject {
    Q_OBJECT

    PortBlock ports{TestPorts::Storm};

private slots:
    void whereABacklogIsCut_data()
    {
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<QByteArray>("backlog");
        QTest::addColumn<qsizetype>("expected");  // -1: read whole

        QTest::newRow("restarts: cut at the slice") << QByteArray() << times("6", 10'000) << Slice;
        QTest::newRow("RestartReady: cut at the slice") << QByteArray() << times("7", 10'000) << Slice;
        QTest::newRow("moves: never inside one") << QByteArray() << times("5\x01\x02", 3000) << Slice - 1;
        QTest::newRow("a move that ends past the slice waits")
            << QByteArray() << times("6", Slice - 1) + times("5\x01\x02", 100) << Slice - 1;
        // A text message takes the rest of its read with it: it begins the next read.
        QTest::newRow("restarts, then a chat line") << QByteArray() << "666" + times("3Namn> rad ", 1000)
                                                    << qsizetype(3);
        QTest::newRow("restarts, then a HostHello") << QByteArray() << "66" + times("1x", 5000) << qsizetype(2);
        QTest::newRow("a chat line first: whole") << QByteArray() << times("3Namn> rad 666", 1000) << qsizetype(-1);
        QTest::newRow("a StartInfo first: whole") << QByteArray() << "41" + times("6", 5000) << qsizetype(-1);
        // Bytes that start no message end their read: they begin the next one.
        QTest::newRow("restarts, then a letter") << QByteArray() << "66x" + times("6", 5000) << qsizetype(2);
        QTest::newRow("restarts, then a zero") << QByteArray() << "660" + times("6", 5000) << qsizetype(2);
        QTest::newRow("restarts, then a coordinate") << QByteArray() << "6\x05" + times("6", 5000) << qsizetype(1);
        QTest::newRow("a letter first: whole") << QByteArray() << "x" + times("6", 5000) << qsizetype(-1);
        // The rest of a chat line that the last read ended inside.
        QTest::newRow("text first: whole") << QByteArray() << times("rad ", 5000) << qsizetype(-1);
        // A move begun by the last read is finished first; a broken one is
        // skipped as the receiver skips it.
        QTest::newRow("the rest of a held move") << QByteArray("5") << "\x01\x02" + times("6", 5000) << Slice;
        QTest::newRow("a held move, broken") << QByteArray("5\x03") << times("6", 5000) << Slice;
        QTest::newRow("broken moves between restarts") << QByteArray() << times("56", 3000) << Slice;
        QTest::newRow("moves broken after one coordinate") << QByteArray() << times("5\x01" "6", 3000)
                                                           << Slice - 1;
        QTest::newRow("a short backlog: one slice") << QByteArray() << QByteArray("666") << qsizetype(3);
    }

    void whereABacklogIsCut()
    {
        QFETCH(QByteArray, held);
        QFETCH(QByteArray, backlog);
        QFETCH(qsizetype, expected);
        const std::optional<qsizetype> cut = backlogSliceLength(backlog, held.size(), Slice);
        QCOMPARE(cut.value_or(-1), expected);
        if (cut)
            expectSameMessages(held, backlog, *cut);
    }

    // Backlogs of every mix: wherever one is cut, its messages are those of the whole.
    void anyCutGivesTheMessagesOfTheWhole()
    {
        std::mt19937 random(14);
        const QByteArray alphabet("5556677\x00\x01\x02\x1f" "3x01 ", 16);
        for (int round = 0; round < 3000; ++round) {
            const QByteArray held = QByteArrayList{"", "5", "5\x04"}[int(random() % 3)];
            QByteArray backlog(qsizetype(random() % 64 + 1), Qt::Uninitialized);
            for (char& byte : backlog)
                byte = alphabet[qsizetype(random() % quint32(alphabet.size()))];
            const qsizetype slice = qsizetype(random() % 16 + 1);
            if (const std::optional<qsizetype> cut = backlogSliceLength(backlog, held.size(), slice)) {
                QVERIFY(*cut > 0 && *cut <= slice);
                expectSameMessages(held, backlog, *cut);
                if (QTest::currentTestFailed())
                    qWarning() << "held" << held.toHex() << "backlog" << backlog.toHex() << "cut" << *cut;
            }
        }
    }

    // Between two turns of the event loop the window answers at most one
    // slice of restarts, however many wait.
    void backlogIsWorkedThroughInSlices()
    {
        const quint16 stormPort = ports.next();
        constexpr int Restarts = 32 * 1024;
        WindowUnderTest w;
        w.open(stormPort);
        w->hide();  // what is measured here is the reading, not the drawing
        RawPartner partner(stormPort);
        QVERIFY(partner.connectedOk);
        QVERIFY(partner.waitForGreeting());
        // Room for the whole backlog on the way, so that it waits in one piece.
        const int roomy = 4 * 1024 * 1024;
        for (QTcpSocket* socket : WindowProbe(w.window).sckUser()->findChildren<QTcpSocket*>())
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &roomy, sizeof roomy);
        ::setsockopt(partner.fd, SOL_SOCKET, SO_SNDBUF, &roomy, sizeof roomy);

        std::thread writer([&] { partner.write(QByteArray(Restarts, '6')); });
        writer.join();
        for (int waited = 0; waited < 200; ++waited) {
            int unsent = 0;
            ::ioctl(partner.fd, SIOCOUTQ, &unsent);
            if (unsent == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }

        int answered = 0;
        int mostInOneTurn = 0;
        int turns = 0;
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [&] {
            const int before = answered;
            answered += int(partner.readAvailable().count('7'));
            mostInOneTurn = std::max(mostInOneTurn, answered - before);
            ++turns;
        });
        turn.start();
        QTRY_VERIFY_WITH_TIMEOUT(answered == Restarts, 120'000);
        qInfo("%d restarts answered in %d turns, at most %d in one", Restarts, turns, mostInOneTurn);
        QVERIFY(mostInOneTurn <= WindowSlice);
    }
};

QTEST_MAIN(StormTest)
#include "storm_test.moc"
