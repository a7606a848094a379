// SPDX-License-Identifier: GPL-3.0-or-later
// The share of a core a partner's chat flood costs the window: chat lines,
// each sent on its own as a partner's typed lines come, at a steady rate for
// a few seconds, against the same window with its partner quiet measured
// first in the same run (the floor). The share is the CPU time of the
// window's thread over the time passed; afterwards every line must be in the
// log, in order.
//
//   flood_share_bench [LINES_PER_SECOND...]   (default 5000 20000 0; 0: as fast as loopback goes)
//
// Aim: at most half a core above the floor at every rate. Exit code 1 when
// missed, or when a line is missing.
#include "support/raw_partner.h"
#include "support/test_ports.h"
#include "support/test_window.h"
#include "support/window_probe.h"
#include "window/log_view.h"
#include "window/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr quint16 FirstPort = TestPorts::FloodShareBench.first;
constexpr int FloodSeconds = 3;
constexpr double AimShareAboveFloor = 0.5;

double threadCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop as the program's own runs, waiting for events, until
// `condition` holds; QTest's waits sleep between rounds of events instead,
// which would gather the partner's lines into fewer reads.
bool runUntil(const std::function<bool()>& condition, int milliseconds)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    if (!condition())
        loop.exec();
    return condition();
}

qint64 unsentBy(const RawPartner& partner)
{
    int queued = 0;
    ::ioctl(partner.fd, SIOCOUTQ, &queued);
    return queued;
}

// "Flodare> rad " and five letters that count the line: no digit, so that
// a read that starts inside a line cannot take a letter for a message type.
QByteArray chatLine(int line)
{
    QByteArray text("3Flodare> rad ");
    for (int place = 0; place < 5; ++place, line /= 26)
        text.insert(14, char('a' + line % 26));
    return text;
}

struct Share {
    double share = 0;
    double seconds = 0;
    int lines = 0;
    bool allInOrder = true;
};

// A window as host, a partner that sends `rate` lines a second (0: as fast
// as it can) for the flood's seconds, or nothing when `rate` is negative.
Share measure(const QString& folder, quint16 port, int rate)
{
    MainWindow window(testWindowOptions(folder, port, drawHostStarts(true)));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    runUntil([&] { return !WindowProbe(window).tmrStart()->isActive(); }, 5000);
    RawPartner partner(port);
    const int noDelay = 1;
    ::setsockopt(partner.fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    if (!partner.connectedOk || !partner.waitForGreeting() || !partner.write("2Flodare")
        || !runUntil([&] { return WindowProbe(window).state().myTurn; }, 5000)) {
        std::printf("the partner could not connect\n");
        return {};
    }
    runFor(200);
    LogView* log = WindowProbe(window).txtOutput();
    const int linesBefore = log->lineCount();

    std::atomic<int> sent = 0;
    std::atomic<bool> done = false;
    std::thread writer([&] {
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(FloodSeconds);
        for (int line = 0; rate >= 0 && std::chrono::steady_clock::now() < end; ++line) {
            if (rate > 0)
                std::this_thread::sleep_until(start + std::chrono::microseconds(qint64(line) * 1'000'000 / rate));
            if (!partner.write(chatLine(line)))
                break;
            ++sent;
        }
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = threadCpuSeconds();
    runUntil([&] { return done && unsentBy(partner) == 0 && bytesNotYetHandled(window) == 0; }, 120'000);
    runFor(100);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double share = (threadCpuSeconds() - cpuBefore) / seconds;
    writer.join();

    // Each log line is a run of whole chat lines as one read brought them.
    QByteArray expected;
    for (int line = 0; line < sent; ++line)
        expected += chatLine(line).sliced(1);
    QString shown = window.logText().split(QStringLiteral("\r\n")).mid(linesBefore).join(QString());
    shown.remove(u'3');
    // Past the log's bound its oldest lines have gone: what is left is the end of the flood.
    const bool whole = log->textLength() < LogBound().textBudget ? shown == QString::fromLatin1(expected)
                                                                  : QString::fromLatin1(expected).endsWith(shown);
    return {share, seconds, sent, whole};
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    std::vector<int> rates;
    for (int i = 1; i < argc; ++i)
        rates.push_back(QByteArray(argv[i]).toInt());
    if (rates.empty())
        rates = {5000, 20'000, 0};
    quint16 port = FirstPort;
    const Share floor = measure(folder.path(), port++, -1);
    std::printf("floor, the partner quiet: %.1f %% of a core\n", floor.share * 100);
    int missed = 0;
    for (const int rate : rates) {
        const Share flood = measure(folder.path(), port++, rate);
        const bool met = flood.share - floor.share <= AimShareAboveFloor && flood.allInOrder;
        missed += met ? 0 : 1;
        std::printf("%6d lines/s asked, %7.0f sent a second, shown in %5.1f s: %5.1f %% of a core, %5.1f above the floor (aim %.0f): "
                    "lines %s: %s\n",
                    rate, flood.lines / double(FloodSeconds), flood.seconds, flood.share * 100, (flood.share - floor.share) * 100,
                    AimShareAboveFloor * 100, flood.allInOrder ? "all in order" : "MISSING OR OUT OF ORDER",
                    met ? "met" : "MISSED");
        std::fflush(stdout);
    }
    return missed == 0 ? 0 : 1;
}
