// SPDX-License-Identifier: GPL-3.0-or-later
// What a flood of chat costs a window: its memory after a million and after
// ten million lines, against the same window with an empty log measured first
// in the same run, and how long a flood of 1 KB chat lines written at once
// takes to work through, with the event loop's longest pause meanwhile.
//
//   log_bench append [LINES...]    lines through AppendLog (default 1000000 10000000)
//   log_bench receive [LINES...]   short chat lines from a partner over loopback (the same)
//   log_bench flood [MIB]          1 KB chat lines written at once (default 48)
//
// Run the flood on one core, the partner's thread included:
//   taskset -c 3 build/bench/log_bench flood

#include "net/game_socket.h"
#include "support/port_block.h"
#include "support/window_probe.h"
#include "window/log_view.h"
#include "window/main_window.h"
#include "window/picture_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <arpa/inet.h>
#include <malloc.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr qsizetype FloodLineBytes = 1024;

double residentMebibytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    return -1;
}

std::unique_ptr<MainWindow> openWindow(const QString& folder, quint16 port)
{
    WindowOptions options;
    options.port = port;
    options.programFolder = folder;
    options.random = [] { return 0.75; };  // the host moves first
    auto window = std::make_unique<MainWindow>(options);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    QElapsedTimer waited;
    waited.start();
    while (WindowProbe(*window).tmrStart()->isActive() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    return window;
}

// A partner on a plain blocking socket, written to from a thread of its own.
class Partner {
public:
    explicit Partner(quint16 port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connectedOk = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~Partner()
    {
        if (writer.joinable())
            writer.join();
        ::close(fd);
    }

    // Writes the pieces one after another without waiting for the window.
    void writeAll(std::vector<QByteArray> pieces)
    {
        for (const QByteArray& piece : pieces)
            total += piece.size();
        writer = std::thread([this, pieces = std::move(pieces)] {
            for (const QByteArray& piece : pieces)
                for (qsizetype done = 0; done < piece.size();) {
                    const ssize_t sent = ::send(fd, piece.data() + done, std::size_t(piece.size() - done), MSG_NOSIGNAL);
                    if (sent <= 0)
                        return;
                    done += sent;
                    written += sent;
                }
        });
    }

    // What the window has taken in and handled: written, less what still
    // waits in the partner's queue, the window's receive queue and Qt's buffer.
    qint64 handledBy(MainWindow& window) const
    {
        int unsent = 0;
        ::ioctl(fd, SIOCOUTQ, &unsent);
        qint64 waiting = unsent;
        for (QTcpSocket* socket : WindowProbe(window).sckUser()->findChildren<QTcpSocket*>()) {
            if (socket->state() != QAbstractSocket::ConnectedState)
                continue;
            int queued = 0;
            ::ioctl(int(socket->socketDescriptor()), FIONREAD, &queued);
            waiting += queued + socket->bytesAvailable();
        }
        return written - waiting;
    }

    int fd = -1;
    bool connectedOk = false;
    qint64 total = 0;
    std::atomic<qint64> written = 0;

private:
    std::thread writer;
};

bool connectPartner(MainWindow& window, Partner& partner)
{
    QElapsedTimer waited;
    waited.start();
    while (!(WindowProbe(window).state().connected && WindowProbe(window).state().myTurn) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (partner.connectedOk && WindowProbe(window).state().myTurn)
        return true;
    std::printf("the partner could not connect\n");
    return false;
}

// "Flodare> rad " and five letters that count the line. A digit would start
// a message of its own where a read begins inside a line.
QString shortLine(int line)
{
    QString text = QStringLiteral("Flodare> rad ");
    for (int place = 0; place < 5; ++place, line /= 26)
        text.insert(13, QChar(u'a' + line % 26));
    return text;
}

void reportLog(MainWindow& window, const char* when, double floor)
{
    const double rss = residentMebibytes();
    const struct mallinfo2 heap = mallinfo2();
    std::printf("  %-26s VmRSS %8.1f MiB   above the floor %8.1f MiB   log %9d lines %10lld characters   heap in use %.1f MiB, mmapped %.1f MiB\n", when, rss,
                rss - floor, WindowProbe(window).txtOutput()->lineCount(), qlonglong(WindowProbe(window).txtOutput()->textLength()), heap.uordblks / 1048576.0, heap.hblkhd / 1048576.0);
    std::fflush(stdout);
}

std::vector<int> counts(int argc, char* argv[])
{
    std::vector<int> lines;
    for (int i = 2; i < argc; ++i)
        lines.push_back(std::max(1, QByteArray(argv[i]).toInt()));
    if (lines.empty())
        lines = {1'000'000, 10'000'000};
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Lines straight into AppendLog, with the events (painting above all) run
// after every thousandth. Each report gives the time per line of the first
// 10,000 lines and of the 10,000 just before it.
int benchAppend(const QString& folder, const std::vector<int>& lines)
{
    constexpr int Batch = 1000;
    constexpr int Stretch = 10'000;
    const auto window = openWindow(folder, PortBlock(TestPorts::LogBench).next());
    const double floor = residentMebibytes();
    std::printf("AppendLog of short lines (\"%s\"):\n", qPrintable(shortLine(1)));
    reportLog(*window, "floor: the empty log", floor);
    std::vector<qint64> batchEnds{0};  // nanoseconds after each batch of lines
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    const auto microsecondsPerLine = [&](int firstLine) {
        const std::size_t from = std::size_t(firstLine / Batch);
        const std::size_t to = std::min(batchEnds.size() - 1, from + Stretch / Batch);
        return to > from ? (batchEnds[to] - batchEnds[from]) / 1e3 / double((to - from) * Batch) : 0.0;
    };
    for (const int target : lines) {
        for (; done < target; ++done) {
            window->AppendLog(shortLine(done));
            if (done % Batch == Batch - 1) {
                QCoreApplication::processEvents();
                batchEnds.push_back(clock.nsecsElapsed());
            }
        }
        QCoreApplication::processEvents();
        reportLog(*window, qPrintable(QStringLiteral("after %1 lines, %2 s").arg(target).arg(clock.elapsed() / 1000.0, 0, 'f', 1)), floor);
        std::printf("  %-26s µs per line: first %d lines %.2f, the %d before this %.2f\n", "", Stretch,
                    microsecondsPerLine(0), Stretch, microsecondsPerLine(std::max(0, target / Batch * Batch - Stretch)));
    }
    return 0;
}

// Chat lines from a partner as fast as loopback carries them. Several lines
// arrive in one read and make one log line.
int benchReceive(const QString& folder, const std::vector<int>& lines)
{
    const quint16 port = PortBlock(TestPorts::LogBench).next();
    const auto window = openWindow(folder, port);
    const double floor = residentMebibytes();
    std::printf("chat lines (\"3%s\") from a partner over loopback:\n", qPrintable(shortLine(1)));
    reportLog(*window, "floor: the empty log", floor);
    Partner partner(port);
    if (!connectPartner(*window, partner))
        return 1;
    std::vector<QByteArray> pieces;
    QByteArray piece;
    int previous = 0;
    for (const int target : lines) {
        for (int line = previous; line < target; ++line) {
            piece += '3' + shortLine(line).toLatin1();
            if (piece.size() >= 65536)
                pieces.push_back(std::exchange(piece, QByteArray()));
        }
        previous = target;
    }
    pieces.push_back(piece);
    std::vector<qint64> checkpoints;
    qint64 bytes = 0;
    previous = 0;
    for (const int target : lines) {
        for (int line = previous; line < target; ++line)
            bytes += 1 + shortLine(line).size();
        checkpoints.push_back(bytes);
        previous = target;
    }
    QElapsedTimer clock;
    clock.start();
    partner.writeAll(std::move(pieces));
    for (std::size_t next = 0; next < lines.size();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (partner.handledBy(*window) < checkpoints[next])
            continue;
        reportLog(*window, qPrintable(QStringLiteral("after %1 lines, %2 s").arg(lines[next]).arg(clock.elapsed() / 1000.0, 0, 'f', 1)), floor);
        ++next;
    }
    return 0;
}

struct Sample {
    qint64 nanoseconds;
    qint64 handled;
};

// The time the window took for the bytes from `from` to `to`, per MiB.
double millisecondsPerMebibyte(const std::vector<Sample>& samples, qint64 from, qint64 to)
{
    const auto at = [&](qint64 bytes) {
        return std::lower_bound(samples.begin(), samples.end(), bytes,
                                [](const Sample& sample, qint64 b) { return sample.handled < b; });
    };
    const auto first = at(from);
    const auto last = at(to);
    if (first == samples.end() || last == samples.end() || last->handled == first->handled)
        return 0;
    return (last->nanoseconds - first->nanoseconds) / 1e6 / (double(last->handled - first->handled) / (1 << 20));
}

void clickBoard(MainWindow& window, QPoint at)
{
    PictureBox* board = WindowProbe(window).pctBild();
    const QPointF global = board->mapToGlobal(QPointF(at));
    QCoreApplication::postEvent(board, new QMouseEvent(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton,
                                                       Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(board, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                                                       Qt::NoButton, Qt::NoModifier));
}

// Chat lines of 1 KB, all written at once. A 1 ms timer samples how much the
// window has handled; the longest gap between its ticks is the longest the
// window could not answer a click. Halfway through, a click on the board.
int benchFlood(const QString& folder, int mebibytes)
{
    const quint16 port = PortBlock(TestPorts::LogBench).next();
    const auto window = openWindow(folder, port);
    const double floor = residentMebibytes();
    std::printf("%d MiB of %lld-byte chat lines written at once over loopback:\n", mebibytes, qlonglong(FloodLineBytes));
    reportLog(*window, "floor: the empty log", floor);
    Partner partner(port);
    if (!connectPartner(*window, partner))
        return 1;
    QByteArray line = "3Flodare> ";
    line += QByteArray(FloodLineBytes - line.size(), 'x');
    std::vector<QByteArray> pieces;
    const qsizetype linesPerPiece = (1 << 20) / FloodLineBytes;
    for (int piece = 0; piece < mebibytes; ++piece)
        pieces.push_back(line.repeated(linesPerPiece));

    std::vector<Sample> samples;
    qint64 longestGap = 0;
    qint64 clickPosted = -1;
    qint64 clickHandled = -1;
    QElapsedTimer clock;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (!samples.empty())
            longestGap = std::max(longestGap, now - samples.back().nanoseconds);
        samples.push_back({now, partner.handledBy(*window)});
        if (clickPosted < 0 && samples.back().handled >= partner.total / 2) {
            clickPosted = now;
            clickBoard(*window, QPoint(4, 4));
        }
        if (clickPosted >= 0 && clickHandled < 0 && WindowProbe(*window).state().board(0, 0) == OwnStone)
            clickHandled = now;
    });
    clock.start();
    samples.push_back({0, 0});
    ticker.start();
    partner.writeAll(std::move(pieces));
    while (samples.back().handled < partner.total && clock.elapsed() < 600'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ticker.stop();
    const double seconds = clock.nsecsElapsed() / 1e9;

    const qint64 tenth = partner.total / 10;
    const double start = millisecondsPerMebibyte(samples, 0, tenth);
    const double end = millisecondsPerMebibyte(samples, partner.total - tenth, partner.total);
    std::printf("  worked through in %.2f s (%.1f MiB/s); %zu timer ticks, longest gap %.1f ms\n", seconds,
                mebibytes / seconds, samples.size() - 1, longestGap / 1e6);
    std::printf("  per MiB: first tenth %.1f ms, last tenth %.1f ms, ratio %.2f\n", start, end, start > 0 ? end / start : 0);
    if (clickHandled >= 0)
        std::printf("  a click halfway through took %.1f ms to place its stone\n", (clickHandled - clickPosted) / 1e6);
    else
        std::printf("  a click halfway through placed no stone\n");
    reportLog(*window, "at the end", floor);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("flood");
    if (mode == "append")
        return benchAppend(folder.path(), counts(argc, argv));
    if (mode == "receive")
        return benchReceive(folder.path(), counts(argc, argv));
    if (mode == "flood")
        return benchFlood(folder.path(), argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 48);
    std::printf("usage: log_bench append|receive [LINES...] | flood [MIB]\n");
    return 2;
}
