// SPDX-License-Identifier: GPL-3.0-or-later
// How long the game takes from its start until its window is on the screen,
// and how much memory it holds once it is up and its intro has played, next
// to floors: Qt windows of the same size with nothing in it, with the game's
// opening text in its font, and with that text and a listening socket.
//
// The driver starts its own Xvfb and watches the root window for MapNotify
// itself (no polling). Each run forks and execs a program, takes the time
// until a 422 x 276 top-level window is mapped, waits for it to settle (the
// game: until its intro has played; a floor, which does nothing more once
// shown: half a second), reads VmRSS and RssAnon from /proc/PID/status and
// ends the program. The programs take turns and the one that goes first
// rotates, so that a machine getting busier or quieter affects all alike.
//
// Usage: desktop_startup_bench [--runs N] [--settle SECONDS] [GAME FLOOR...]
// GAME and the FLOORs default to the game and the three floors of this build.

#include "x_server.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WindowWidth = 422;
constexpr int WindowHeight = 276;
constexpr auto MapTimeout = std::chrono::seconds(20);
constexpr double FloorSettleSeconds = 0.5;

[[noreturn]] void fail(const std::string& what)
{
    benchx::fail("desktop_startup_bench", what);
}

std::string folderOfThisProgram()
{
    std::vector<char> path(4096);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0)
        fail("cannot find my own folder");
    const std::string self(path.data(), std::size_t(length));
    return self.substr(0, self.rfind('/'));
}

class RootWatcher {
public:
    explicit RootWatcher(const std::string& display)
    {
        connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection))
            fail("cannot connect to " + display);
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    ~RootWatcher() { xcb_disconnect(connection); }

    // Waits until a top-level window of the game's size is mapped; false when
    // none is within the time.
    bool waitForGameSizedMap(Clock::time_point deadline)
    {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                const bool found = isGameSizedMap(event);
                std::free(event);
                if (found)
                    return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&fd, 1, int(left.count()));
            if (xcb_connection_has_error(connection))
                fail("lost the X server");
        }
    }

    void drain()
    {
        waitForServer();
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            std::free(event);
    }

private:
    bool isGameSizedMap(xcb_generic_event_t* event)
    {
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            return false;
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (map->override_redirect)
            return false;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, map->window), nullptr);
        const bool gameSized = geometry && geometry->width == WindowWidth && geometry->height == WindowHeight;
        std::free(geometry);
        return gameSized;
    }

    void waitForServer()
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

struct Memory {
    double residentMiB = 0;
    double anonymousMiB = 0;
};

Memory memoryOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    Memory memory;
    std::string key;
    while (status >> key) {
        long kib = 0;
        if (key == "VmRSS:" && status >> kib)
            memory.residentMiB = double(kib) / 1024.0;
        else if (key == "RssAnon:" && status >> kib)
            memory.anonymousMiB = double(kib) / 1024.0;
        std::getline(status, key);
    }
    return memory;
}

struct Sample {
    double mapMs = 0;
    Memory memory;
};

Sample runOnce(const std::string& program, const std::string& display, RootWatcher& watcher,
               std::chrono::duration<double> settle)
{
    watcher.drain();
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("QT_SCALE_FACTOR");
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0)
        fail("fork");
    if (!watcher.waitForGameSizedMap(start + MapTimeout)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        fail("no window from " + program);
    }
    Sample sample;
    sample.mapMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::this_thread::sleep_for(settle);
    sample.memory = memoryOf(pid);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return sample;
}

std::string baseName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series {
    std::vector<double> mapMs, residentMiB, anonymousMiB;
    void add(const Sample& sample)
    {
        mapMs.push_back(sample.mapMs);
        residentMiB.push_back(sample.memory.residentMiB);
        anonymousMiB.push_back(sample.memory.anonymousMiB);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    int runs = 20;
    double settleSeconds = 5.5;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--settle" && i + 1 < argc)
            settleSeconds = std::max(0.0, std::atof(argv[++i]));
        else
            programs.push_back(argument);
    }
    if (programs.empty()) {
        const std::string here = folderOfThisProgram();
        programs = {here + "/../plintra", here + "/desktop_bare_window", here + "/desktop_text_window",
                    here + "/desktop_listening_window"};
    }
    if (programs.size() < 2)
        fail("usage: desktop_startup_bench [--runs N] [--settle SECONDS] [GAME FLOOR...]");
    for (const std::string& program : programs)
        if (::access(program.c_str(), X_OK) != 0)
            fail("cannot run " + program);

    char runtimeFolder[] = "/tmp/desktop_startup_bench-XXXXXX";
    if (!::mkdtemp(runtimeFolder))
        fail("mkdtemp");
    ::setenv("XDG_RUNTIME_DIR", runtimeFolder, 1);

    benchx::XServer server;
    server.start("desktop_startup_bench");
    RootWatcher watcher(server.display);
    const auto settleOf = [&](std::size_t which) {
        return std::chrono::duration<double>(which == 0 ? settleSeconds : FloorSettleSeconds);
    };

    // One run of each first, not counted: it fills the page and font caches.
    for (const std::string& program : programs)
        runOnce(program, server.display, watcher, std::chrono::duration<double>(0.2));

    const std::size_t count = programs.size();
    std::vector<Series> series(count);
    for (int run = 0; run < runs; ++run)
        for (std::size_t turn = 0; turn < count; ++turn) {
            const std::size_t which = (std::size_t(run) + turn) % count;
            series[which].add(runOnce(programs[which], server.display, watcher, settleOf(which)));
        }
    ::rmdir(runtimeFolder);

    std::printf("Start-up until the window is mapped, and memory once settled (the game %.1f s after mapping, "
                "the floors %.1f s); median of %d runs each, interleaved, on Xvfb %s\n",
                settleSeconds, FloorSettleSeconds, runs, server.display.c_str());
    std::printf("  %-34s %12s %12s %14s\n", "", "mapped (ms)", "VmRSS (MiB)", "RssAnon (MiB)");
    for (std::size_t which = 0; which < count; ++which)
        std::printf("  %-34s %12.1f %12.1f %14.1f\n", baseName(programs[which]).c_str(),
                    median(series[which].mapMs), median(series[which].residentMiB),
                    median(series[which].anonymousMiB));
    for (std::size_t which = 1; which < count; ++which)
        std::printf("  %-34s %12.2f %12.2f %14.2f\n", ("ratio to " + baseName(programs[which])).c_str(),
                    median(series[0].mapMs) / median(series[which].mapMs),
                    median(series[0].residentMiB) / median(series[which].residentMiB),
                    median(series[0].anonymousMiB) / median(series[which].anonymousMiB));
    return 0;
}
