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

constexpr quint16 FirstPort = 21300;
constexpr int ResolveTimeoutMs = 20000;

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "discovery_bench: %s\n", qPrintable(what));
    std::exit(1);
}

int startupComparison(int runs)
{
    const QString here = QCoreApplication::applicationDirPath();
    QProcess startup;
    startup.setProcessChannelMode(QProcess::ForwardedChannels);
    startup.start(here + QStringLiteral("/desktop_startup_bench"),
                  {QStringLiteral("--runs"), QString::number(runs), QStringLiteral("--settle"), QStringLiteral("0.3"),
                   here + QStringLiteral("/../plintra"), here + QStringLiteral("/../plintra_no_discovery")});
    startup.waitForFinished(-1);
    return startup.exitCode();
}

// avahi-browse, running all along; `seen` tells whether it has printed a
// resolved entry (or, with `gone`, a removal) on `port` since the last call.
class Browser {
public:
    Browser()
    {
        process.start(QStringLiteral("avahi-browse"),
                      {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("_plintra._tcp")});
        if (!process.waitForStarted())
            fail(QStringLiteral("avahi-browse does not start"));
    }
    ~Browser()
    {
        process.terminate();
        process.waitForFinished();
    }
    bool waitFor(char kind, quint16 port, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            while (process.canReadLine()) {
                const QList<QByteArray> fields = process.readLine().trimmed().split(';');
                const int portField = kind == '=' ? 8 : -1;
                if (!fields.isEmpty() && fields[0] == QByteArray(1, kind)
                    && (portField < 0 || (fields.size() > portField && fields[portField].toUShort() == port)))
                    return true;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            process.waitForReadyRead(1);
        }
        return false;
    }

private:
    QProcess process;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void listenToResolved(int rounds)
{
    Browser browser;
    std::vector<double> milliseconds;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir folder;
        WindowOptions options;
        options.port = quint16(FirstPort + round);
        options.programFolder = folder.path();
        QElapsedTimer clock;
        clock.start();
        auto* window = new MainWindow(options);  // listens, and announces, as it is made
        window->show();
        if (!browser.waitFor('=', options.port, ResolveTimeoutMs))
            fail(QStringLiteral("avahi-browse did not resolve the window"));
        milliseconds.push_back(double(clock.nsecsElapsed()) / 1e6);
        delete window;
        if (!browser.waitFor('-', 0, ResolveTimeoutMs))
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
    int runs = 30;
    int rounds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--rounds") == 0)
            rounds = std::clamp(std::atoi(argv[i + 1]), 1, 99);
    }
    if (const QString unavailable = avahitest::EnterPrivateNetwork(); !unavailable.isEmpty())
        fail(QStringLiteral("no network of its own: ") + unavailable);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    avahitest::Daemons daemons;
    if (!daemons.StartBus() || !daemons.StartAvahi())
        fail(QStringLiteral("the system bus or Avahi does not start"));
    std::printf("With a system bus and Avahi running:\n");
    std::fflush(stdout);
    if (startupComparison(runs) != 0)
        fail(QStringLiteral("desktop_startup_bench failed"));
    listenToResolved(rounds);
    busConnectTime("running", 50);
    daemons.StopAvahi();
    daemons.StopBus();
    busConnectTime("none", 50);
    return 0;
}
