// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the shipped intro offscreen, once with each way of waiting out a
// frame, and prints the frame period and the processor time it costs.
//
// Usage: intro_bench [FOLDER]   (FOLDER holds start.flm; default: the build folder)

#include "window/main_window.h"
#include "support/port_block.h"
#include "support/window_probe.h"
#include "support/test_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;


double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct PlayFigures {
    int frames = 0;
    double medianMs = 0;
    double worstMs = 0;
    double bestMs = 0;
    double cpuPercent = 0;
};

// The window's own wait when `wait` is empty.
using FrameWait = std::function<void(SteadyClock::time_point deadline)>;

// Spins on the clock for the whole rest of a frame, for comparison with the sleep.
void spinUntil(SteadyClock::time_point deadline)
{
    while (SteadyClock::now() < deadline) {
    }
}

PlayFigures play(const QString& folder, FrameWait wait, quint16 port)
{
    std::vector<SteadyClock::time_point> shown;
    WindowOptions options = testWindowOptions(folder, port);
    options.frameWait = std::move(wait);
    options.frameShown = [&](std::uint8_t) { shown.push_back(SteadyClock::now()); };
    auto* window = new MainWindow(options);
    WindowProbe(*window).tmrStart()->stop();
    window->show();
    QCoreApplication::processEvents();

    const auto wallStart = SteadyClock::now();
    const double cpuStart = processSeconds();
    window->PlayAnimation(QStringLiteral("start.flm"));
    const double cpu = processSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(SteadyClock::now() - wallStart).count();
    delete window;

    PlayFigures figures;
    figures.frames = int(shown.size());
    std::vector<double> periods;
    for (std::size_t i = 1; i < shown.size(); ++i)
        periods.push_back(std::chrono::duration<double, std::milli>(shown[i] - shown[i - 1]).count());
    if (!periods.empty()) {
        std::sort(periods.begin(), periods.end());
        figures.medianMs = periods[periods.size() / 2];
        figures.worstMs = periods.back();
        figures.bestMs = periods.front();
    }
    figures.cpuPercent = wall > 0 ? 100.0 * cpu / wall : 0;
    return figures;
}

void print(const char* name, const PlayFigures& figures)
{
    std::printf("%-6s %4d frames  period median %7.3f ms  best %7.3f ms  worst %7.3f ms  "
                "CPU %6.2f %% of one core\n",
                name, figures.frames, figures.medianMs, figures.bestMs, figures.worstMs, figures.cpuPercent);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString source = (argc > 1 ? QString::fromLocal8Bit(argv[1])
                                     : QCoreApplication::applicationDirPath() + QStringLiteral("/.."))
                           + QStringLiteral("/start.flm");
    if (!QFile::exists(source)) {
        std::fprintf(stderr, "intro_bench: %s not found\n", qPrintable(QDir::cleanPath(source)));
        return 1;
    }
    // A folder of its own, so that the window's settings file lands there.
    QTemporaryDir folder;
    if (!folder.isValid() || !QFile::copy(source, folder.filePath(QStringLiteral("start.flm")))) {
        std::fprintf(stderr, "intro_bench: cannot prepare a folder to play in\n");
        return 1;
    }
    std::printf("intro %s, a frame should last 25 ms\n", qPrintable(QDir::cleanPath(source)));
    PortBlock ports{TestPorts::IntroBench};
    print("sleep", play(folder.path(), {}, ports.next()));
    print("spin", play(folder.path(), spinUntil, ports.next()));
    return 0;
}
