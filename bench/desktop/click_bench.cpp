// SPDX-License-Identifier: GPL-3.0-or-later
// How long a click on the board takes to change the pixels on the screen,
// next to a bare Qt window that paints a square where it is clicked.
//
// The driver starts its own Xvfb, runs the game window (its turn, so that a
// click places a stone) and the floor window as two processes of this
// program, and clicks each in turn through the XTest extension: the time
// runs from the button press until a pixel in the middle of the clicked cell
// reads differently (polled with GetImage on the root window).
//
// Usage: desktop_click_bench [--runs N]

#include "support/port_block.h"
#include "support/window_probe.h"
#include "window/main_window.h"
#include "window/picture_box.h"
#include "x_server.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* Name = "desktop_click_bench";
constexpr int CellsPerRow = 16;   // every second cell, so that no five ever form

[[noreturn]] void fail(const std::string& what)
{
    benchx::fail(Name, what);
}

// The floor: a board-sized window that paints the clicked cell black.
class FloorWindow : public QWidget {
public:
    FloorWindow() { setFixedSize(BoardPixels, BoardPixels); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::gray);
        for (const QPoint cell : clicked)
            painter.fillRect(cell.x() * TileSize, cell.y() * TileSize, TileSize, TileSize, Qt::black);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint cell = event->position().toPoint() / TileSize;
        clicked.push_back(cell);
        update(cell.x() * TileSize, cell.y() * TileSize, TileSize, TileSize);
    }

private:
    std::vector<QPoint> clicked;
};

void tellOrigin(int fd, QPoint origin)
{
    const std::string line = std::to_string(origin.x()) + " " + std::to_string(origin.y()) + "\n";
    if (::write(fd, line.data(), line.size()) < 0)
        fail("cannot report the window");
}

int child(bool game, int reportFd)
{
    int argc = 1;
    char argv0[] = "click";
    char* argv[] = {argv0, nullptr};
    QApplication app(argc, argv);
    QTemporaryDir folder;
    std::unique_ptr<QWidget> window;
    QWidget* board = nullptr;
    if (game) {
        WindowOptions options;
        options.port = PortBlock(TestPorts::DesktopClick).next();
        options.programFolder = folder.path();
        auto* gameWindow = new MainWindow(options);
        gameWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        window.reset(gameWindow);
        WindowProbe probe(*gameWindow);
        probe.tmrStart()->stop();
        probe.stateForSetUp().myTurn = true;
        // After the window's own handler: the next click is ours again.
        QObject::connect(probe.pctBild(), &PictureBox::mouseDown, gameWindow,
                         [probe] { probe.stateForSetUp().myTurn = true; });
        board = probe.pctBild();
    } else {
        window = std::make_unique<FloorWindow>();
        window->move(0, 0);
        board = window.get();
    }
    window->show();
    QTimer::singleShot(700, [&] { tellOrigin(reportFd, board->mapToGlobal(QPoint(0, 0))); });
    return QApplication::exec();
}

struct Target {
    pid_t pid = -1;
    QPoint origin;
    std::vector<double> microseconds;
};

Target startChild(const std::string& self, const std::string& display, bool game)
{
    int fds[2];
    if (::pipe(fds) != 0)
        fail("pipe");
    Target target;
    target.pid = ::fork();
    if (target.pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(fds[0]);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        const std::string fd = std::to_string(fds[1]);
        ::execl(self.c_str(), self.c_str(), "--child", game ? "game" : "floor", fd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    const std::string line = benchx::readLine(fds[0]);
    ::close(fds[0]);
    int x = 0;
    int y = 0;
    if (std::sscanf(line.c_str(), "%d %d", &x, &y) != 2)
        fail(std::string("no window from the ") + (game ? "game" : "floor"));
    target.origin = QPoint(x, y);
    return target;
}

xcb_extension_t xtest = {"XTEST", 0};

// XTest's FakeInput, written out: a press, a release or a pointer motion as
// if from the devices themselves.
void fakeInput(xcb_connection_t* connection, xcb_window_t root, std::uint8_t type, std::uint8_t detail, int x = 0,
               int y = 0)
{
    struct {
        std::uint8_t major, minor;
        std::uint16_t length;
        std::uint8_t type, detail;
        std::uint8_t pad0[2];
        std::uint32_t time;
        std::uint32_t root;
        std::uint8_t pad1[8];
        std::int16_t rootX, rootY;
        std::uint8_t pad2[7];
        std::uint8_t deviceId;
    } request{};
    static_assert(sizeof request == 36);
    request.type = type;
    request.detail = detail;
    request.root = root;
    request.rootX = std::int16_t(x);
    request.rootY = std::int16_t(y);
    iovec parts[4] = {};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    xcb_protocol_request_t info{2, &xtest, 2, 1};
    xcb_send_request(connection, 0, parts + 2, &info);
}

std::uint32_t pixelAt(xcb_connection_t* connection, xcb_window_t root, QPoint at)
{
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(at.x()),
                                  std::int16_t(at.y()), 1, 1, ~0u),
        nullptr);
    std::uint32_t pixel = 0;
    if (reply && xcb_get_image_data_length(reply) >= 4)
        std::memcpy(&pixel, xcb_get_image_data(reply), 4);
    std::free(reply);
    return pixel;
}

double clickMicroseconds(xcb_connection_t* connection, xcb_window_t root, QPoint at)
{
    constexpr std::uint8_t ButtonPress = 4, ButtonRelease = 5, Motion = 6;
    fakeInput(connection, root, Motion, 0, at.x(), at.y());
    xcb_flush(connection);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::uint32_t before = pixelAt(connection, root, at);
    const auto start = Clock::now();
    fakeInput(connection, root, ButtonPress, 1);
    fakeInput(connection, root, ButtonRelease, 1);
    xcb_flush(connection);
    while (pixelAt(connection, root, at) == before)
        if (Clock::now() - start > std::chrono::seconds(2))
            fail("a click changed nothing");
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return child(std::strcmp(argv[2], "game") == 0, std::atoi(argv[3]));
    int runs = 100;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::clamp(std::atoi(argv[2]), 1, CellsPerRow * CellsPerRow);

    const std::string self = benchx::ownPath(Name);
    benchx::XServer server;
    server.start(Name);
    Target game = startChild(self, server.display, true);
    Target floor = startChild(self, server.display, false);

    xcb_connection_t* connection = xcb_connect(server.display.c_str(), nullptr);
    if (xcb_connection_has_error(connection))
        fail("cannot connect to " + server.display);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xtest);
    if (!extension || !extension->present)
        fail("the X server has no XTEST");

    for (int run = 0; run < runs; ++run) {
        // The middle of a cell: the own stone's tile is green there.
        const QPoint cell(run % CellsPerRow * 2 * TileSize + 3, run / CellsPerRow * 2 * TileSize + 3);
        Target* order[2] = {&game, &floor};
        if (run % 2)
            std::swap(order[0], order[1]);
        for (Target* target : order)
            target->microseconds.push_back(clickMicroseconds(connection, root, target->origin + cell));
    }
    xcb_disconnect(connection);
    for (const Target* target : {&game, &floor}) {
        ::kill(target->pid, SIGTERM);
        ::waitpid(target->pid, nullptr, 0);
    }

    std::printf("Click to pixel on Xvfb %s, median of %d clicks each, interleaved (microseconds)\n",
                server.display.c_str(), runs);
    std::printf("  game board %9.0f   bare Qt window %9.0f   ratio %5.2f\n", median(game.microseconds),
                median(floor.microseconds), median(game.microseconds) / median(floor.microseconds));
    return 0;
}
