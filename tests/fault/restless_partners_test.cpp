// SPDX-License-Identifier: GPL-3.0-or-later
// Partners that connect and leave over and over, at every moment that the
// window is busy inside a handler that runs events: before the hello, during
// the host's game start, during the intro the window plays when a partner
// leaves, during the start-up intro. Whatever the order, the window listens
// again after each of them and ends up as a window that lost its partner.
#include "fault_fixture.h"
#include "support/port_block.h"
#include "support/window_probe.h"

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace fault;
using namespace std::chrono_literals;

namespace {

constexpr int IntroFrames = 6;
constexpr int Cycles = 60;
// Far longer than a window takes to listen again after the intro, even with
// every core busy, and far shorter than the patience with a partner that says
// nothing: a partner whose leaving went unnoticed is not let go meanwhile.
constexpr auto ListensAgainWithin = 20s;
constexpr auto PatienceWithTheSilent = 10min;

// Each seed's window and partners run in a process of their own, all at once.
constexpr unsigned Seeds[] = {1, 2, 3, 4};
constexpr const char* SeedVariable = "PLINTRA_RESTLESS_SEED";
constexpr const char* PortVariable = "PLINTRA_RESTLESS_PORT";

// When a partner leaves, counted from its connect.
enum class Leaves { AtOnce, AfterFirstByte, AfterAWhile, AfterGreetingAndAWhile, WithASecondOne, SpeaksAtOnce };

// Connects to the window, retrying while it does not listen; -1 when it
// never listened again within the bound.
int connectWhenListening(quint16 port)
{
    const auto giveUp = std::chrono::steady_clock::now() + ListensAgainWithin;
    while (std::chrono::steady_clock::now() < giveUp) {
        const int fd = connectToLoopback(port);
        if (fd >= 0)
            return fd;
        std::this_thread::sleep_for(2ms);
    }
    return -1;
}

bool waitReadable(int fd, int milliseconds)
{
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, milliseconds) > 0;
}

// The partners, on a thread of their own so that they come and go whatever
// the window is doing. Gives the cycle at which the window stopped
// listening, or -1 when it never did.
int comeAndGo(quint16 port, unsigned seed, const std::atomic<bool>& stop)
{
    std::mt19937 random(seed);
    for (int cycle = 0; cycle < Cycles && !stop; ++cycle) {
        const int fd = connectWhenListening(port);
        if (fd < 0)
            return cycle;
        const auto leaves = Leaves(random() % 6);
        const auto pause = std::chrono::milliseconds(random() % 120);
        int second = -1;
        switch (leaves) {
        case Leaves::AtOnce:
            break;
        case Leaves::AfterFirstByte:
            waitReadable(fd, 2000);
            break;
        case Leaves::AfterAWhile:
            std::this_thread::sleep_for(pause);
            break;
        case Leaves::AfterGreetingAndAWhile:
            if (waitReadable(fd, 2000)) {
                char greeting[64];
                (void)::recv(fd, greeting, sizeof greeting, MSG_DONTWAIT);
                sendAll(fd, "2R");
            }
            std::this_thread::sleep_for(pause);
            break;
        case Leaves::SpeaksAtOnce:
            sendAll(fd, "2R");
            break;
        case Leaves::WithASecondOne:
            second = connectToLoopback(port);
            std::this_thread::sleep_for(pause / 4);
            break;
        }
        ::close(fd);
        if (second >= 0) {
            std::this_thread::sleep_for(pause / 4);
            ::close(second);
        }
        // Sometimes the next one comes while the window is still in its intro.
        if (random() % 2)
            std::this_thread::sleep_for(pause);
    }
    return -1;
}

} // namespace

// One seed's window and partners: the program run again by the test below.
class OneSeedOfPartners : public QObject {
    Q_OBJECT
private slots:
    void windowListensAgainAfterEachPartner()
    {
        const unsigned seed = qEnvironmentVariableIntValue(SeedVariable);
        const auto port = quint16(qEnvironmentVariableIntValue(PortVariable));
        WindowUnderTest w;
        w.patience.firstByteWithin = PatienceWithTheSilent;
        // The partners come from the start, while the start-up intro still plays.
        w.open(port, 0.75, IntroFrames);
        std::atomic<bool> stop{false};
        std::atomic<int> stoppedAt{-2};
        std::thread partners([&] { stoppedAt = comeAndGo(port, seed, stop); });
        const bool finished = QTest::qWaitFor([&] { return stoppedAt != -2; }, 4 * 60 * 1000);
        stop = true;
        partners.join();
        QVERIFY2(finished, "the partners did not get through their cycles");
        QVERIFY2(stoppedAt < 0, qPrintable(QStringLiteral("the window stopped listening at cycle %1").arg(stoppedAt)));
        expectResetAndListening(w.window, port, true);
        // The last intro plays to its end: none is left half-way. (An intro that
        // a nested one interrupted goes on for up to 255 frames after it.)
        QTRY_VERIFY_WITH_TIMEOUT(WindowProbe(w.window).windowState().frames.empty(), 30000);
    }
};

class RestlessPartnersTest : public QObject {
    Q_OBJECT

    PortBlock ports{TestPorts::RestlessPartners};

private slots:
    // A partner that has left, or spoken and left, by the time its request is
    // taken: its end still comes, after what it said, and not only when the
    // first-byte limit runs out.
    void partnerGoneBeforeItIsTaken_data()
    {
        QTest::addColumn<QByteArray>("said");
        QTest::addRow("left without a word") << QByteArray();
        QTest::addRow("spoke and left") << QByteArray("2G");
    }
    void partnerGoneBeforeItIsTaken()
    {
        QFETCH(QByteArray, said);
        const quint16 port = ports.next();
        GameSocket socket(nullptr);
        QVERIFY(socket.Listen(port));
        QByteArray received;
        int ends = 0;
        connect(&socket, &GameSocket::connectionRequest, &socket, [&] {
            // Long enough for the partner's end to reach the request first.
            QTest::qWait(300);
            socket.Close();
            socket.Accept();
        });
        connect(&socket, &GameSocket::dataArrival, &socket, [&] { received += socket.GetData(); });
        connect(&socket, &GameSocket::closed, &socket, [&] { ++ends; });
        connect(&socket, &GameSocket::error, &socket, [&] { ++ends; });
        {
            RawPartner partner(port);
            QVERIFY(partner.connectedOk);
            QVERIFY(partner.write(said));
        }
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 5000);
        QCOMPARE(received, said);
        QTest::qWait(100);
        QCOMPARE(ends, 1);
    }

    // Partners come and go at varied moments, each seed another order of the
    // same kinds of leaving; after every one the window listens again.
    void windowListensAgainAfterEachPartner()
    {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (const unsigned seed : Seeds) {
            auto run = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(SeedVariable), QString::number(seed));
            environment.insert(QString::fromLatin1(PortVariable), QString::number(ports.next()));
            run->setProcessEnvironment(environment);
            run->setProcessChannelMode(QProcess::MergedChannels);
            run->start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(run->waitForStarted(10000));
            runs.push_back(std::move(run));
        }
        for (std::size_t i = 0; i < runs.size(); ++i) {
            QProcess& run = *runs[i];
            const bool ended = run.waitForFinished(5 * 60 * 1000);
            if (!ended)
                run.kill();
            const QByteArray output = run.readAll();
            const bool passed = ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
            QVERIFY2(passed, qPrintable(QStringLiteral("seed %1:\n%2").arg(Seeds[i]).arg(QString::fromLocal8Bit(output))));
        }
    }
};

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet(SeedVariable)) {
        OneSeedOfPartners one;
        return QTest::qExec(&one, argc, argv);
    }
    RestlessPartnersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "restless_partners_test.moc"
