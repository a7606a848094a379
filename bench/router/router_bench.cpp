// SPDX-License-Identifier: GPL-3.0-or-later
// What playing over the internet costs, in the sealed network of the router
// tests (root only; see tests/router/sealed_network.h):
//  1. start-up until the window is mapped, the program against the same
//     program built without the feature, interleaved (desktop_startup_bench);
//  2. the time from checking "Spela via internet" to the line with the
//     friend's address, against miniupnpd (NAT-PMP, and UPnP for the IPv6
//     pinhole);
//  3. the same with no router answering (UDP dropped), to the failure line;
//  4. during each attempt, a click on the menu button every 50 ms, timed until
//     the menu is about to show; the floor is the same window at rest.
//
// Usage: router_bench [--runs N] [--rounds N]

#include "sealed_network.h"
#include "support/feature_bench.h"
#include "support/menu_clicker.h"
#include "support/test_window.h"
#include "support/wait_for.h"
#include "support/window_probe.h"

#include "net/game_socket.h"
#include "router/internet_text.h"
#include "window/picture_box.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace routertest;

namespace {

constexpr int LineTimeoutMs = 15000;
constexpr int MenuClickEveryMs = 50;

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "router_bench: %s\n", qPrintable(what));
    std::exit(1);
}

int routerLineCount(MainWindow& window)
{
    int count = 0;
    for (const QString& line : window.logText().split(u'\n'))
        if (line.startsWith(QString::fromUtf16(SuccessLineStart)) || line.startsWith(QStringLiteral("Ingen router"))
            || line.startsWith(QStringLiteral("Porten i routern")) || line.startsWith(QStringLiteral("Routern")))
            ++count;
    return count;
}

QAction* internetItem(MainWindow& window)
{
    return window.findChild<QAction*>(QStringLiteral("mnuInternet"));
}

struct Attempts {
    std::vector<double> lineMs;
    qint64 worstMenuMs = 0;
    int menuAnswers = 0;
};

// Checks the item `rounds` times, each time until the next line from the router.
Attempts attempts(MainWindow& window, int rounds, const QString& expectedStart)
{
    Attempts result;
    for (int round = 0; round < rounds; ++round) {
        const int before = routerLineCount(window);
        MenuClicker menu(window, MenuClickEveryMs);
        QElapsedTimer clock;
        clock.start();
        internetItem(window)->setChecked(true);
        menu.start();
        if (!waitFor([&] { return routerLineCount(window) > before; }, LineTimeoutMs))
            fail(QStringLiteral("no line from the router"));
        result.lineMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        menu.stop();
        result.worstMenuMs = std::max(result.worstMenuMs, menu.worstMs);
        result.menuAnswers += menu.answered;
        const QStringList lines = window.logText().split(u'\n');
        if (!lines.last().isEmpty() && !lines.last().startsWith(expectedStart))
            fail(QStringLiteral("unexpected line: ") + lines.last());
        if (internetItem(window)->isChecked()) {
            const int opened = routerLineCount(window);
            internetItem(window)->setChecked(false);
            if (!waitFor([&] { return routerLineCount(window) > opened; }, LineTimeoutMs))
                fail(QStringLiteral("the port was not given back"));
        }
    }
    return result;
}

void report(const char* what, const Attempts& result, int rounds)
{
    std::printf("%s, %d rounds: median %.0f ms, min %.0f ms, max %.0f ms; the menu during them: worst %lld ms "
                "(%d clicks answered)\n",
                what, rounds, median(result.lineMs), *std::min_element(result.lineMs.begin(), result.lineMs.end()),
                *std::max_element(result.lineMs.begin(), result.lineMs.end()), static_cast<long long>(result.worstMenuMs),
                result.menuAnswers);
}

} // namespace

int main(int argc, char* argv[])
{
    const auto [runs, rounds] = runsAndRounds(argc, argv);
    QTemporaryDir folder(QStringLiteral("/tmp/plintra-router-bench-XXXXXX"));
    if (const QString why = enterSealedNetwork(QStringLiteral(PLINTRA_ROUTER_SCRIPT), folder.path()); !why.isEmpty())
        fail(why);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (startupComparison(runs, QStringLiteral("plintra_no_internet")) != 0)
        fail(QStringLiteral("desktop_startup_bench failed"));

    TestWindow window(GamePort);
    window.show();
    {
        MenuClicker menu(*window, MenuClickEveryMs);
        menu.start();
        waitFor([] { return false; }, 1000);
        menu.stop();
        std::printf("The menu at rest (floor): worst %lld ms (%d clicks answered)\n",
                    static_cast<long long>(menu.worstMs), menu.answered);
    }
    {
        Miniupnpd daemon(folder.path());
        if (!daemon.start())
            fail(QStringLiteral("miniupnpd did not start"));
        report("From checking to the friend's address, miniupnpd", attempts(*window, rounds, QString::fromUtf16(SuccessLineStart)),
               rounds);
    }
    runIn(QStringLiteral("router"), QStringLiteral("nft add table inet deaf; "
                                                   "nft add chain inet deaf input '{ type filter hook input priority -10; }'; "
                                                   "nft add rule inet deaf input meta l4proto udp drop"));
    const int quietRounds = std::max(1, rounds / 3);
    report("From checking to the line that no router answered, UDP dropped",
           attempts(*window, quietRounds, QStringLiteral("Ingen router")), quietRounds);
    return 0;
}
