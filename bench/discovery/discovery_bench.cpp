// SPDX-License-Identifier: GPL-3.0-or-later
// What announcing and finding games on the local network costs, measured in
// a network of the benchmark's own with a real system bus and Avahi daemon
// (root only, as the tests in tests/discovery/):
//  1. start-up until the window is mapped, the program against the same
//     program built without discovery, interleaved (desktop_startup_bench);
//  2. the time from a window starting to listen until avahi-browse, running
//     all along, has resolved its announcement.
//
// Usage: discovery_bench [--runs N] [--rounds N]

#include "private_network.h"

#include "window/main_window.h"
#include "support/feature_bench.h"
#include "support/port_block.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int ResolveTimeoutMs = 20000;

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "discovery_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// Whether avahi-browse, running all along, has a resolved game on `port`
// (any port: 0) as `wanted` says, within the time.
bool waitFor(avahitest::Daemons& daemons, quint16 port, bool wanted, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QList<avahitest::BrowsedGame> games = daemons.games();
        const bool seen = std::any_of(games.begin(), games.end(), [port](const avahitest::BrowsedGame& game) {
            return port == 0 || game.port == port;
        });
        if (seen == wanted)
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return false;
}

void listenToResolved(avahitest::Daemons& daemons, int rounds)
{
    std::vector<double> milliseconds;
    PortBlock ports{TestPorts::DiscoveryBench};
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir folder;
        WindowOptions options;
        options.port = ports.next();
        options.programFolder = folder.path();
        QElapsedTimer clock;
        clock.start();
        auto* window = new MainWindow(options);  // listens, and announces, as it is made
        window->show();
        if (!waitFor(daemons, options.port, true, ResolveTimeoutMs))
            fail(QStringLiteral("avahi-browse did not resolve the window"));
        milliseconds.push_back(double(clock.nsecsElapsed()) / 1e6);
        delete window;
        if (!waitFor(daemons, 0, false, ResolveTimeoutMs))
            fail(QStringLiteral("the announcement did not go with the window"));
    }
    std::printf("From a window starting to listen until avahi-browse has resolved it, %d rounds: "
                "median %.0f ms, min %.0f ms, max %.0f ms\n",
                rounds, median(milliseconds), *std::min_element(milliseconds.begin(), milliseconds.end()),
                *std::max_element(milliseconds.begin(), milliseconds.end()));
}

// A window connects to the system bus on the user-interface thread, once the
// window is up: how long that holds the thread.
void busConnectTime(const char* setting, int rounds)
{
    std::vector<double> milliseconds;
    PortBlock ports{TestPorts::DiscoveryBench};
    for (int round = 0; round < rounds; ++round) {
        const QString name = QStringLiteral("discovery-bench-%1").arg(round);
        QElapsedTimer clock;
        clock.start();
        QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
        milliseconds.push_back(double(clock.nsecsElapsed()) / 1e6);
        QDBusConnection::disconnectFromBus(name);
    }
    std::printf("Connecting to the system bus (%s), %d rounds: median %.2f ms, max %.2f ms\n", setting, rounds,
                median(milliseconds), *std::max_element(milliseconds.begin(), milliseconds.end()));
}

} // namespace

int main(int argc, char* argv[])
{
    const auto [runs, rounds] = runsAndRounds(argc, argv);
    if (const QString unavailable = avahitest::enterPrivateNetwork(); !unavailable.isEmpty())
        fail(QStringLiteral("no network of its own: ") + unavailable);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    avahitest::Daemons daemons;
    if (!daemons.startBus() || !daemons.startAvahi())
        fail(QStringLiteral("the system bus or Avahi does not start"));
    std::printf("With a system bus and Avahi running:\n");
    std::fflush(stdout);
    if (startupComparison(runs, QStringLiteral("plintra_no_discovery")) != 0)
        fail(QStringLiteral("desktop_startup_bench failed"));
    listenToResolved(daemons, rounds);
    busConnectTime("running", 50);
    daemons.stopAvahi();
    daemons.stopBus();
    busConnectTime("none", 50);
    return 0;
}
