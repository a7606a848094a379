// SPDX-License-Identifier: GPL-3.0-or-later
// What copying the whole log costs at the log's bound (50,000 lines, some
// 8 MiB): select-all (Ctrl+A, which on X also fills the primary selection),
// copy (Ctrl+C), and the copy read back, each against the same on a log of
// a hundred lines measured first in the same run (the floor). A 1 ms timer
// gives the longest the window could not answer meanwhile, and VmRSS is read
// before and after.
//
//   copy_bench            on the offscreen platform
//   copy_bench x          on an X server of its own (Xvfb), where another
//                         client fetches the clipboard and the primary
//                         selection while the window serves them
//
// Aim: each step at most 250 ms at the bound. Exit code 1 when one misses it.
#include "support/resident_memory.h"
#include "support/test_ports.h"
#include "support/test_window.h"
#include "support/wait_for.h"
#include "support/window_probe.h"
#include "window/log_view.h"
#include "window/main_window.h"
#include "../desktop/x_server.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr quint16 BenchPort = TestPorts::CopyBench.first;
constexpr qint64 AimMs = 250;
constexpr int FloorLines = 100;
constexpr int BoundLines = 60'000;  // of which the log keeps 50,000
constexpr int LineLength = 170;

QString chatLine(int number)
{
    QString line = QStringLiteral("Flodare> rad %1:").arg(number, 6, 10, QChar(u'0'));
    for (int word = 0; line.size() < LineLength; ++word)
        line += QStringLiteral(" ord%1").arg(word);
    return line.first(LineLength);
}

struct Step {
    const char* name;
    std::function<void()> run;
};

struct Timing {
    double milliseconds = 0;
    double longestGapMs = 0;
};

// Runs the event loop, waiting for events, for `milliseconds`.
void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs `step` with a 1 ms timer ticking: its time and the longest gap between ticks.
Timing timed(const std::function<void()>& step)
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    ticker.start();
    runFor(20);
    longest = 0;
    const qint64 start = clock.nsecsElapsed();
    step();
    const qint64 took = clock.nsecsElapsed() - start;
    runFor(20);  // the tick after the step ends its gap
    ticker.stop();
    return {took / 1e6, longest / 1e6};
}

// Fetches the clipboard and the primary selection from another process, as
// a terminal or an editor pasting would: "copy_bench fetch".
int fetch()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const qsizetype copied = clipboard->text(QClipboard::Clipboard).size();
    const qsizetype selected = clipboard->text(QClipboard::Selection).size();
    std::printf("%lld %lld\n", qlonglong(copied), qlonglong(selected));
    return 0;
}

std::vector<Step> steps(MainWindow& window, bool onX)
{
    LogView* log = WindowProbe(window).txtOutput();
    std::vector<Step> list{
        {"Ctrl+A", [log] { QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier); }},
        {"Ctrl+C", [log] { QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier); }},
        {"the copy read back", [] { QGuiApplication::clipboard()->mimeData()->text(); }},
    };
    if (onX)
        list.push_back({"fetched by another client", [] {
                            QProcess client;
                            client.start(QString::fromStdString(benchx::ownPath("copy_bench")), {"fetch"});
                            // The window serves the fetch from its event loop.
                            QEventLoop loop;
                            QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
                            QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
                            loop.exec();
                            std::printf("      (the other client read %s)", client.readAllStandardOutput().trimmed().constData());
                        }});
    return list;
}

std::vector<Timing> measure(MainWindow& window, int lines, bool onX, const char* what)
{
    LogView* log = WindowProbe(window).txtOutput();
    for (int number = 0; number < lines; ++number)
        window.AppendLog(chatLine(number));
    QTest::qWait(50);
    std::printf("%s: %d lines, %lld characters, VmRSS %.1f MiB\n", what, log->lineCount(),
                qlonglong(log->textLength()), residentKilobytes() / 1024.0);
    log->setFocus();
    std::vector<Timing> timings;
    for (const Step& step : steps(window, onX)) {
        const Timing timing = timed(step.run);
        std::printf("  %-26s %8.1f ms, longest without an answer %8.1f ms\n", step.name, timing.milliseconds,
                    timing.longestGapMs);
        timings.push_back(timing);
    }
    std::printf("  after the copy: VmRSS %.1f MiB\n", residentKilobytes() / 1024.0);
    std::fflush(stdout);
    return timings;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool onX = argc > 1 && std::strcmp(argv[1], "x") == 0;
    if (argc > 1 && std::strcmp(argv[1], "fetch") == 0) {
        QApplication app(argc, argv);
        return fetch();
    }
    benchx::XServer server;
    if (onX) {
        server.start("copy_bench");
        qputenv("DISPLAY", server.display.c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir folder;
    int missed = 0;
    {
        MainWindow floorWindow(testWindowOptions(folder.path(), BenchPort));
        floorWindow.setAttribute(Qt::WA_DeleteOnClose, false);
        floorWindow.show();
        if (!QTest::qWaitForWindowExposed(&floorWindow))
            return 1;
        waitFor([&] { return !WindowProbe(floorWindow).tmrStart()->isActive(); }, 5000);
        const std::vector<Timing> floor = measure(floorWindow, FloorLines, onX, "floor");
        floorWindow.close();

        MainWindow window(testWindowOptions(folder.path(), BenchPort + 1));
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        waitFor([&] { return !WindowProbe(window).tmrStart()->isActive(); }, 5000);
        const std::vector<Timing> bound = measure(window, BoundLines, onX, "at the log's bound");
        for (std::size_t i = 0; i < bound.size(); ++i) {
            const bool met = bound[i].longestGapMs <= AimMs;
            missed += met ? 0 : 1;
            std::printf("  step %zu: %.1f ms over the floor's %.1f ms, aim %lld ms: %s\n", i + 1,
                        bound[i].longestGapMs, floor[i].longestGapMs, qlonglong(AimMs), met ? "met" : "MISSED");
        }
    }
    return missed == 0 ? 0 : 1;
}
