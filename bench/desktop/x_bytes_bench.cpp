// SPDX-License-Identifier: GPL-3.0-or-later
// How many bytes the game writes to its X connection: per stone, per move of
// a game (the stone and the status line), per second of the intro, next to
// one push of the whole board in the same run; once with shared memory for
// the pictures and once without (QT_XCB_NO_MITSHM=1, as on a remote display).
//
// The driver starts its own Xvfb and runs itself once for each way. Each run
// puts a counting proxy between the game and the X server: a socket of a
// display of its own that forwards every byte (and every passed file
// descriptor, which shared memory needs) to the real one and counts what the
// game sends.
//
// Usage: desktop_x_bytes_bench [INTRO]   (INTRO: an intro file; default the build's start.flm)

#include "support/port_block.h"
#include "support/window_probe.h"
#include "window/main_window.h"
#include "window/picture_box.h"
#include "x_server.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

constexpr const char* Name = "desktop_x_bytes_bench";
constexpr int Moves = 40;

[[noreturn]] void fail(const std::string& what)
{
    benchx::fail(Name, what);
}

// A display of its own whose clients are passed through to `realDisplay`,
// counting the bytes they send.
class CountingProxy {
public:
    explicit CountingProxy(const std::string& realDisplay)
        : realPath("/tmp/.X11-unix/X" + realDisplay.substr(1))
    {
        for (int number = 2000; number < 3000 && listener < 0; ++number) {
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            const int lockFd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (lockFd < 0)
                continue;
            const std::string pid = std::to_string(::getpid()) + "\n";
            if (::write(lockFd, pid.data(), pid.size()) < 0) {
            }
            ::close(lockFd);
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0) {
                listener = fd;
                lockPath = lock;
                socketPath = path;
                display = ":" + std::to_string(number);
            } else {
                ::close(fd);
                ::unlink(lock.c_str());
            }
        }
        if (listener < 0)
            fail("no free display for the proxy");
        if (::pipe(stopPipe) != 0)
            fail("pipe");
        thread = std::thread([this] { run(); });
    }
    ~CountingProxy()
    {
        if (::write(stopPipe[1], "x", 1) < 0) {
        }
        thread.join();
        ::unlink(socketPath.c_str());
        ::unlink(lockPath.c_str());
    }

    std::string display;
    std::atomic<long long> sent{0};

private:
    struct Pair {
        int client;
        int server;
    };

    int connectToServer() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, realPath.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            fail("cannot reach " + realPath);
        return fd;
    }

    // Moves one read's worth of bytes, and the descriptors that came with
    // them; false once either side has closed.
    static bool forward(int from, int to, std::atomic<long long>* counter)
    {
        char data[65536];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 16)];
        iovec io{data, sizeof data};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(from, &message, 0);
        if (got <= 0)
            return false;
        if (counter)
            *counter += got;
        io.iov_len = std::size_t(got);
        if (message.msg_controllen == 0)
            message.msg_control = nullptr;
        for (ssize_t done = 0; done < got;) {
            io.iov_base = data + done;
            io.iov_len = std::size_t(got - done);
            const ssize_t put = ::sendmsg(to, &message, MSG_NOSIGNAL);
            if (put <= 0)
                return false;
            done += put;
            message.msg_control = nullptr;
            message.msg_controllen = 0;
        }
        return true;
    }

    void run()
    {
        std::vector<Pair> pairs;
        for (;;) {
            std::vector<pollfd> fds{{stopPipe[0], POLLIN, 0}, {listener, POLLIN, 0}};
            for (const Pair& pair : pairs) {
                fds.push_back({pair.client, POLLIN, 0});
                fds.push_back({pair.server, POLLIN, 0});
            }
            ::poll(fds.data(), fds.size(), -1);
            if (fds[0].revents)
                break;
            if (fds[1].revents & POLLIN)
                pairs.push_back({::accept(listener, nullptr, nullptr), connectToServer()});
            for (std::size_t i = 0; i + 2 < fds.size(); i += 2) {
                Pair& pair = pairs[i / 2];
                bool open = true;
                if (fds[i + 2].revents)
                    open = forward(pair.client, pair.server, &sent);
                if (open && fds[i + 3].revents)
                    open = forward(pair.server, pair.client, nullptr);
                if (!open) {
                    ::shutdown(pair.client, SHUT_RDWR);
                    ::shutdown(pair.server, SHUT_RDWR);
                }
            }
        }
        for (const Pair& pair : pairs) {
            ::close(pair.client);
            ::close(pair.server);
        }
        ::close(listener);
    }

    std::string realPath;
    std::string lockPath;
    std::string socketPath;
    int listener = -1;
    int stopPipe[2] = {-1, -1};
    std::thread thread;
};

// Lets the window paint whatever it has to, and waits until the X server has
// had all of it.
void settle()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::processEvents();
        std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
    }
}

long long bytesOf(CountingProxy& proxy, const std::function<void()>& action)
{
    settle();
    const long long before = proxy.sent;
    action();
    settle();
    return proxy.sent - before;
}

int child(const std::string& realDisplay, const QString& intro, const char* way)
{
    CountingProxy proxy(realDisplay);
    ::setenv("DISPLAY", proxy.display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char argv0[] = "x_bytes";
    char* argv[] = {argv0, nullptr};
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid() || !QFile::copy(intro, folder.filePath(QStringLiteral("start.flm"))))
        fail("cannot prepare a folder to play in");

    WindowOptions options;
    options.port = PortBlock(TestPorts::DesktopXBytes).next();
    options.programFolder = folder.path();
    MainWindow window(options);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    WindowProbe probe(window);
    probe.tmrStart()->stop();
    window.show();
    const auto shownUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < shownUntil)
        settle();

    const long long fullBoard = bytesOf(proxy, [&] { probe.pctBild()->repaint(); });

    long long stones = 0;
    for (int i = 0; i < Moves; ++i)
        stones += bytesOf(proxy, [&] { window.PlaceStone(std::uint8_t(i % 32), std::uint8_t(i / 32 + 1), i % 2 == 0); });

    // A game's moves: the partner's, then our own through a click on the
    // board, each with its status line.
    window.ClearBoard();
    long long moves = 0;
    for (int i = 0; i < Moves; ++i) {
        const int x = i % 16 * 2;
        const int y = 4 + i / 16 * 2;
        if (i % 2 == 0) {
            moves += bytesOf(proxy, [&] { window.receiveBytes(QByteArray("5") + char(x) + char(y)); });
        } else {
            probe.stateForSetUp().myTurn = true;
            moves += bytesOf(proxy, [&] {
                emit probe.pctBild()->mouseDown(Qt::LeftButton, QPoint(x * TileSize + 3, y * TileSize + 3));
            });
        }
    }

    window.ClearBoard();
    settle();
    const auto introStart = std::chrono::steady_clock::now();
    const long long introBytes = bytesOf(proxy, [&] { window.PlayAnimation(QStringLiteral("start.flm")); });
    const double introSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - introStart).count();

    std::printf("  %-22s %14lld %12.0f %12.0f %16.0f\n", way, fullBoard, double(stones) / Moves,
                double(moves) / Moves, double(introBytes) / introSeconds / 1024.0);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], QString::fromLocal8Bit(argv[3]), argv[4]);

    const std::string self = benchx::ownPath(Name);
    const std::string intro = argc > 1 ? argv[1] : self.substr(0, self.rfind('/')) + "/../start.flm";
    if (::access(intro.c_str(), R_OK) != 0)
        fail("no intro file " + intro);
    benchx::XServer server;
    server.start(Name);
    std::printf("Bytes the game writes to the X connection (Xvfb %s, intro %s)\n", server.display.c_str(),
                QDir::cleanPath(QString::fromStdString(intro)).toLocal8Bit().constData());
    std::printf("  %-22s %14s %12s %12s %16s\n", "", "whole board", "per stone", "per move", "intro (KiB/s)");
    std::fflush(stdout);
    for (const bool sharedMemory : {true, false}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (sharedMemory)
                ::unsetenv("QT_XCB_NO_MITSHM");
            else
                ::setenv("QT_XCB_NO_MITSHM", "1", 1);
            const char* way = sharedMemory ? "shared memory" : "no shared memory";
            ::execl(self.c_str(), self.c_str(), "--child", server.display.c_str(), intro.c_str(), way,
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            fail("a run failed");
    }
    std::printf("  (whole board: one repaint of the board picture; per move: a partner's move and our own\n"
                "   click in turn, each with its status line)\n");
    return 0;
}
