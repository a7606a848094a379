// SPDX-License-Identifier: GPL-3.0-or-later
#include "sealed_network.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>

namespace routertest {

namespace {

// Builds a private home, router and internet out of Linux namespaces and drives traffic between
// them. enterSealedNetwork comes first, since the other helpers look up the names under /run/netns
// that exist only after its script has run. From then on work reaches another side in one of two
// ways: runIn starts a child there through ip netns exec, while onThreadIn and NatPmpResponder
// move a single thread with enter. The calling thread stays at home throughout, and both helpers
// keep pumping its event loop so that objects living there can answer.
constexpr int WaitMs = 10000;

// Reads errno, so it has to come straight after the call that failed, before another library call
// overwrites it.
QString failed(const char* what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Blocks the caller but not its event loop: each pass handles pending events for up to about 5 ms,
// then asks `done` again. It has no time limit of its own, so the condition must come true
// eventually.
void pumpUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// setns moves only the calling thread, so the rest of the process keeps its network. Sockets
// belong to the namespace they were created in, so call this before opening any. An empty name
// means home and changes nothing.
bool enter(const QString& name)
{
    if (name.isEmpty())
        return true;
    const int fd = ::open(QStringLiteral("/run/netns/%1").arg(name).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool entered = ::setns(fd, CLONE_NEWNET) == 0;
    ::close(fd);
    return entered;
}

// Waits for whichever `events` are asked for, not just reading. poll also gives 1 for an error or
// hang-up, so true means something happened, not that it succeeded; false covers both timeout and
// failure.
bool waitReadable(int fd, short events, int milliseconds)
{
    pollfd wait{fd, events, 0};
    return ::poll(&wait, 1, milliseconds) == 1;
}

} // namespace

QString enterSealedNetwork(const QString& scriptPath, const QString& folder)
{
    if (::geteuid() != 0)
        return QStringLiteral("not root: cannot make the network namespaces of a home router");
    // Needs root, hence the check above. The script started below is a child and inherits both new
    // namespaces.
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0)
        return failed("unshare");
    // A new mount namespace may still share mount events with the old one. Making the whole tree
    // private keeps the mounts that the script's namespaces need from showing up on the host.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("mount --make-rprivate /");
    ::mkdir("/run/netns", 0755);
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("sh"), {scriptPath, QStringLiteral("make"), OutsideAddress, folder});
    if (!script.waitForFinished(30000) || script.exitCode() != 0)
        return QStringLiteral("the sealed network could not be made: ") + QString::fromLocal8Bit(script.readAll());
    return {};
}

// Gives the first program not found, or an empty text when all are there. The directories are
// named outright because an ordinary PATH often lacks the sbin ones.
QString missingProgram()
{
    for (const char* program : {"miniupnpd", "nft", "ip", "sysctl"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                            QStringLiteral("/usr/bin"), QStringLiteral("/bin")})
                .isEmpty())
            return QString::fromLatin1(program);
    return {};
}

QString runIn(const QString& name, const QString& command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (name.isEmpty())
        process.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    else
        process.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), name,
                                             QStringLiteral("sh"), QStringLiteral("-c"), command});
    // Waits in slices of 5 ms, taking turns between the event loop and the child, so a command
    // that talks to this process can get its answer. After WaitMs the child is killed and whatever
    // it printed so far is returned; the exit code is not reported.
    QDeadlineTimer deadline(WaitMs);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        process.waitForFinished(5);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromLocal8Bit(process.readAll());
}

// Gives -1 without running `work` when the namespace cannot be entered. Capturing by reference
// holds because the thread is joined before this returns. An exception from `work` is kept in the
// future and thrown again by get() in the caller.
int onThreadIn(const QString& name, const std::function<int()>& work)
{
    std::packaged_task<int()> task([&] { return enter(name) ? work() : -1; });
    std::future<int> result = task.get_future();
    std::thread thread(std::move(task));
    pumpUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    thread.join();
    return result.get();
}

QByteArray friendConnects(const QString& address, quint16 port)
{
    QByteArray received;
    // The number the lambda returns is dropped; `received` alone carries the outcome and stays
    // empty on every early return. It is written on the other thread but read only after the join.
    onThreadIn(QStringLiteral("internet"), [&] {
        sockaddr_storage to{};
        socklen_t length = 0;
        const QByteArray text = address.toLatin1();
        if (auto* v4 = reinterpret_cast<sockaddr_in*>(&to); ::inet_pton(AF_INET, text.constData(), &v4->sin_addr) == 1) {
            v4->sin_family = AF_INET;
            v4->sin_port = htons(port);
            length = sizeof *v4;
        } else if (auto* v6 = reinterpret_cast<sockaddr_in6*>(&to);
                   ::inet_pton(AF_INET6, text.constData(), &v6->sin6_addr) == 1) {
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(port);
            length = sizeof *v6;
        } else {
            return -1;
        }
        const int fd = ::socket(to.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        // On a non-blocking socket EINPROGRESS means the handshake has merely begun, so it is not
        // a failure.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), length) != 0 && errno != EINPROGRESS) {
            ::close(fd);
            return -1;
        }
        int error = 0;
        socklen_t errorLength = sizeof error;
        // A refused connection also wakes poll, so SO_ERROR has to tell whether the handshake
        // succeeded.
        if (!waitReadable(fd, POLLOUT, 4000) || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0
            || error != 0) {
            ::close(fd);
            return -1;
        }
        char bytes[256];
        if (waitReadable(fd, POLLIN, WaitMs)) {
            const ssize_t got = ::recv(fd, bytes, sizeof bytes, 0);
            if (got > 0)
                received = QByteArray(bytes, got);
        }
        ::close(fd);
        return 0;
    });
    return received;
}

QString routerRules()
{
    return runIn(QStringLiteral("router"), QStringLiteral("nft list table inet filter"));
}

Miniupnpd::Miniupnpd(const QString& folder, Changes changes)
    : folder(folder)
    , changes(std::move(changes))
{
}

Miniupnpd::~Miniupnpd()
{
    stop();
}

bool Miniupnpd::start()
{
    QString config = folder + QStringLiteral("/miniupnpd.conf");
    // The changed text goes to a second file, leaving the original as the base for the next start.
    // Pairs are applied in order to the whole text, each at every place it occurs, so a later pair
    // also sees what an earlier one put in.
    if (!changes.empty()) {
        QFile in(config);
        in.open(QIODevice::ReadOnly);
        QByteArray text = in.readAll();
        for (const auto& [line, replacement] : changes)
            text.replace(line, replacement);
        config = folder + QStringLiteral("/miniupnpd-changed.conf");
        QFile out(config);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(text);
    }
    // Runs in the child between fork and exec. The setting survives exec, so the kernel kills the
    // daemon even if the test crashes and the destructor never runs.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(folder + QStringLiteral("/miniupnpd.log"), QIODevice::Append);
    // With -d miniupnpd stays in the foreground, so `process` follows the daemon itself and stop()
    // can signal it.
    process.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), QStringLiteral("router"),
                                         QStringLiteral("miniupnpd"), QStringLiteral("-d"), QStringLiteral("-f"), config,
                                         QStringLiteral("-P"), folder + QStringLiteral("/miniupnpd.pid")});
    if (!process.waitForStarted())
        return false;
    // Ready once it listens for SSDP over IPv4 and IPv6, and for HTTP.
    QDeadlineTimer deadline(WaitMs);
    // Leaves early if the daemon exits, for instance over a bad configuration, instead of using up
    // the whole wait.
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        const QStringList sockets = runIn(QStringLiteral("router"), QStringLiteral("cat /proc/net/udp; echo =; cat /proc/net/udp6; "
                                                                                   "echo =; cat /proc/net/tcp6"))
                                        .split(u'=');
        // The tables under /proc/net give ports in hexadecimal: 076C is 7 * 256 + 108 = 1900.
        // State 0A in the TCP table is a listening socket.
        if (sockets.size() == 3 && sockets[0].contains(QStringLiteral(":076C ")) && sockets[1].contains(QStringLiteral(":076C "))
            && sockets[2].contains(QStringLiteral(" 0A ")))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Does nothing when the process is not running, so the destructor may follow an explicit stop().
// SIGTERM gives the daemon 5 seconds to end by itself before it is killed.
void Miniupnpd::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

NatPmpResponder::NatPmpResponder(const QString& publicText, std::uint32_t lease,
                                 std::chrono::milliseconds deletionDelay)
    : lease(lease)
    , deletionDelay(deletionDelay)
    , started(std::chrono::steady_clock::now())
{
    in_addr address{};
    ::inet_pton(AF_INET, publicText.toLatin1().constData(), &address);
    // Kept in network byte order, so serve() can copy the four bytes into an answer unchanged.
    publicAddress = address.s_addr;
    // Started only once the members it reads are set. If the namespace cannot be entered or the
    // port cannot be bound, the thread ends with `ready` still false, which listening() shows
    // after the wait below.
    thread = std::thread([this] {
        if (!enter(QStringLiteral("router")))
            return;
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(5351);
        ::inet_pton(AF_INET, "192.168.77.1", &at.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            ::close(fd);
            return;
        }
        ready = true;
        serve(fd);
        ::close(fd);
    });
    QDeadlineTimer deadline(WaitMs);
    while (!ready && !deadline.hasExpired())
        QThread::msleep(5);
}

NatPmpResponder::~NatPmpResponder()
{
    // Must be set before the join. The serving loop looks at it between requests, at most 50 ms
    // apart when idle, but a deletion being delayed is finished first.
    stopping = true;
    thread.join();
}

std::vector<std::chrono::milliseconds> NatPmpResponder::mappingRequests()
{
    std::lock_guard guard(lock);
    return requests;
}

void NatPmpResponder::serve(int fd)
{
    const auto put16 = [](unsigned char* at, std::uint16_t value) {
        at[0] = value >> 8;
        at[1] = value & 0xff;
    };
    const auto put32 = [](unsigned char* at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            at[i] = (value >> (24 - 8 * i)) & 0xff;
    };
    while (!stopping) {
        if (!waitReadable(fd, POLLIN, 50))
            continue;
        unsigned char in[16] = {};
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(fd, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        // Anything too short to hold version and opcode, or with a version other than 0, gets no
        // answer at all.
        if (got < 2 || in[0] != 0)
            continue;
        // Taken on arrival, so the recorded time does not depend on how long the answer takes.
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        const std::uint32_t seconds = std::uint32_t(since.count() / 1000);
        unsigned char out[16] = {};
        out[1] = 128 + in[1];
        put32(out + 4, seconds);
        size_t length = 12;
        if (in[1] == 0) {
            std::memcpy(out + 8, &publicAddress, 4);
        } else if ((in[1] == 1 || in[1] == 2) && got >= 12) {
            const std::uint16_t privatePort = std::uint16_t(in[4] << 8 | in[5]);
            const std::uint16_t publicPort = std::uint16_t(in[6] << 8 | in[7]);
            // The first byte is widened before its shift because 128 or more shifted by 24 would
            // not fit a signed int.
            const std::uint32_t asked = std::uint32_t(in[8]) << 24 | in[9] << 16 | in[10] << 8 | in[11];
            put16(out + 8, privatePort);
            // A suggested outside port of 0 leaves the choice to the router, which here takes the
            // inside port. With a lease of 60, a request for 7200 seconds is granted 60 and one
            // for 30 gets 30; a deletion gets 0 for both port and lifetime.
            put16(out + 10, asked == 0 ? 0 : (publicPort ? publicPort : privatePort));
            put32(out + 12, asked == 0 ? 0 : std::min(asked, lease));
            length = 16;
            if (asked == 0) {
                // Sleeps on the only serving thread, so other requests wait in the socket
                // meanwhile. The count rises just before the answer is sent.
                std::this_thread::sleep_for(deletionDelay);
                ++deleted;
            } else {
                std::lock_guard guard(lock);
                requests.push_back(since);
            }
        } else {
            put16(out + 2, 5);  // an opcode it does not know
        }
        ::sendto(fd, out, length, 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}

// NAT-PMP maps to the sender of the request, which carries no inside address, so binding to the
// neighbour's address is what makes the mapping its own.
quint16 neighbourMaps(quint16 port, std::uint32_t lifetime)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    ::inet_pton(AF_INET, "192.168.77.3", &at.sin_addr);
    sockaddr_in router{};
    router.sin_family = AF_INET;
    router.sin_port = htons(5351);
    ::inet_pton(AF_INET, "192.168.77.1", &router.sin_addr);
    quint16 granted = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
        // Opcode 2 asks for TCP, with `port` as both inside and suggested outside port, high byte
        // first: 5000 is 0x1388 and goes out as 0x13, 0x88.
        const unsigned char request[12] = {0, 2, 0, 0, std::uint8_t(port >> 8), std::uint8_t(port), std::uint8_t(port >> 8),
                                           std::uint8_t(port), std::uint8_t(lifetime >> 24), std::uint8_t(lifetime >> 16),
                                           std::uint8_t(lifetime >> 8), std::uint8_t(lifetime)};
        // UDP may lose a packet, so up to four requests go out, each given a second. `answer` is
        // zeroed on every attempt, so silence cannot be mistaken for an earlier reply.
        for (int attempt = 0; attempt < 4 && granted == 0; ++attempt) {
            ::sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&router), sizeof router);
            unsigned char answer[16] = {};
            if (waitReadable(fd, POLLIN, 1000) && ::recv(fd, answer, sizeof answer, 0) == 16 && answer[2] == 0
                && answer[3] == 0)
                granted = quint16(answer[10] << 8 | answer[11]);
            // The answer to a deletion carries outside port 0, which would look like no grant and
            // keep the loop asking. 130 is 128 plus the opcode, so the reply is recognised by that
            // and the function gives 1.
            if (lifetime == 0 && answer[1] == 130)
                granted = 1;
        }
    }
    ::close(fd);
    return granted;
}

} // namespace routertest
