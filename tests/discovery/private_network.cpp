// SPDX-License-Identifier: GPL-3.0-or-later
#include "private_network.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <cctype>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace avahitest {

namespace {

// Milliseconds, shared by waitFor and browseOnce as the upper bound on one wait.
constexpr int StartTimeoutMs = 10000;

// Reads errno, so it must run straight after the call that failed, before another call such as
// close can overwrite it.
QString failed(const char* what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// A new network namespace starts with lo down. Returns an empty string on success, else the first
// error; errors are kept rather than returned at once so that the socket is closed on one path.
QString bringLoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return failed("socket");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    QString error;
    // The current flags are read first, so the write below adds to them instead of clearing the
    // others.
    if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0)
        error = failed("SIOCGIFFLAGS lo");
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    if (error.isEmpty() && ::ioctl(fd, SIOCSIFFLAGS, &request) != 0)
        error = failed("SIOCSIFFLAGS lo");
    ::close(fd);
    return error;
}

// The daemons end with the test program, however it ends.
void startChild(QProcess& process, const QString& program, const QStringList& arguments)
{
    // Runs in the child between fork and exec. The kernel ties this signal to the thread that
    // started the child, so that thread has to outlive the daemon.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
}

// Polls every 20 ms and blocks the thread without running the event loop, so `ready` must not
// depend on Qt events being delivered.
bool waitFor(const std::function<bool()>& ready)
{
    QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired()) {
        if (ready())
            return true;
        QThread::msleep(20);
    }
    return false;
}

// Asks politely first, kills after five seconds, and does nothing on null, so it can be called
// twice.
void stop(std::unique_ptr<QProcess>& process)
{
    if (!process)
        return;
    process->terminate();
    if (!process->waitForFinished(5000))
        process->kill();
    process->waitForFinished(5000);
    process.reset();
}

} // namespace

// Returns an empty string on success. unshare moves only the calling thread, and threads and
// children made later inherit the result, so call this before starting either.
QString enterPrivateNetwork()
{
    if (::geteuid() != 0)
        return QStringLiteral("not root: cannot make a network namespace");
    // The bus of this network is the one at the standard place, never one
    // the environment names.
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0)
        return failed("unshare");
    // Without this, on a host with shared mounts, the tmpfs mounts below would spread back and
    // hide the host's own folders.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("mount --make-rprivate /");
    for (const char* folder : {"/run/dbus", "/run/avahi-daemon"}) {
        ::mkdir(folder, 0755);
        if (::mount("tmpfs", folder, "tmpfs", 0, "mode=0755") != 0)
            return failed("mount tmpfs");
    }
    return bringLoopbackUp();
}

QString missingProgram()
{
    for (const char* program : {"dbus-daemon", "avahi-daemon", "avahi-browse", "avahi-publish"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QString::fromLatin1(program);
    return {};
}

// Reverse of the start order, since the Avahi daemon is a client of the bus.
Daemons::~Daemons()
{
    stopAvahi();
    stopBus();
}

bool Daemons::startBus()
{
    bus = std::make_unique<QProcess>();
    startChild(*bus, QStringLiteral("dbus-daemon"),
               {QStringLiteral("--system"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile")});
    return waitFor([] { return QFile::exists(QStringLiteral("/run/dbus/system_bus_socket")); });
}

void Daemons::stopBus()
{
    stop(bus);
    // A socket file left behind would make the next startBus report success before its new daemon
    // listens.
    QFile::remove(QStringLiteral("/run/dbus/system_bus_socket"));
}

bool Daemons::avahiRunning() const
{
    const QString name = QStringLiteral("avahitest-probe");
    bool running = false;
    {
        // The inner scope drops this handle before the name is disconnected. Disconnecting matters
        // because connectToBus hands back an existing connection of the same name, which could
        // belong to a bus since stopped.
        QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
        QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Avahi"), QStringLiteral("/"), QStringLiteral("org.freedesktop.Avahi.Server"),
            QStringLiteral("GetState"));
        // The probe must only observe; otherwise the bus could try to launch the service itself.
        ask.setAutoStartService(false);
        const QDBusMessage reply = connection.call(ask, QDBus::Block, 2000);
        running = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                  && reply.arguments().constFirst().toInt() == 2;
    }
    QDBusConnection::disconnectFromBus(name);
    return running;
}

bool Daemons::startAvahi()
{
    // The host's own configuration may leave lo out; this one is the same anywhere.
    const QString configPath = QStringLiteral("/run/avahi-daemon/test.conf");
    QFile out(configPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.write("[server]\nhost-name=" + AvahiHostName.toUtf8()
              + "\nuse-ipv4=yes\nuse-ipv6=yes\nratelimit-interval-usec=1000000\nratelimit-burst=1000\n"
                "[wide-area]\nenable-wide-area=no\n[publish]\npublish-hinfo=no\npublish-workstation=no\n");
    // Flushes the buffered text to disk before the daemon reads it.
    out.close();
    avahi = std::make_unique<QProcess>();
    startChild(*avahi, QStringLiteral("avahi-daemon"),
               {QStringLiteral("--no-drop-root"), QStringLiteral("--no-rlimits"), QStringLiteral("-f"), configPath});
    // The browser starts only once the daemon answers. On failure it stays null and games()
    // returns an empty list.
    if (!waitFor([this] { return avahiRunning(); }))
        return false;
    browser = std::make_unique<LiveBrowser>();
    return true;
}

void Daemons::stopAvahi()
{
    browser.reset();
    stop(avahi);
}

QList<BrowsedGame> Daemons::games()
{
    return browser ? browser->games() : QList<BrowsedGame>();
}

// avahi-browse -p writes a byte that is not a plain character as \DDD in decimal.
static QString unescape(const QString& field)
{
    // Bytes are collected first and decoded at the end, because one character can span several
    // escapes: \195\165 gives the two UTF-8 bytes of å.
    QByteArray bytes;
    const QByteArray text = field.toUtf8();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto digit = [&](qsizetype at) { return at < text.size() && std::isdigit(uchar(text[at])); };
        if (text[i] == '\\' && digit(i + 1) && digit(i + 2) && digit(i + 3)) {
            // Base ten despite the leading zero: \032 becomes 32, a space.
            bytes += char(text.mid(i + 1, 3).toInt());
            i += 3;
        } else if (text[i] == '\\' && i + 1 < text.size()) {
            bytes += text[++i];
        } else {
            bytes += text[i];
        }
    }
    return QString::fromUtf8(bytes);
}

LiveBrowser::LiveBrowser()
{
    // Set up by hand rather than through startChild, which discards the standard output that
    // games() reads.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("avahi-browse"),
                  {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("_plintra._tcp")});
    process.waitForStarted();
}

LiveBrowser::~LiveBrowser()
{
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

QList<BrowsedGame> LiveBrowser::games()
{
    // Only output Qt has already taken in is seen here, so the event loop must run between calls
    // for the list to change.
    while (process.canReadLine()) {
        const QStringList fields = QString::fromUtf8(process.readLine()).trimmed().split(u';');
        if (fields.size() < 4)
            continue;
        // Interface, protocol and name together, such as lo;IPv4;Anna, so a game seen over both
        // IPv4 and IPv6 is held twice. The name stays escaped here, which matches the later
        // removal line.
        const QString key = fields.mid(1, 3).join(u';');
        // Only resolved lines carry host, address and port. Empty fields survive the split, and a
        // semicolon in the last field only adds more, hence at least ten.
        if (fields[0] == QStringLiteral("=") && fields.size() >= 10)
            found[key] = {unescape(fields[3]), fields[6], fields[7], fields[8].toUShort()};
        else if (fields[0] == QStringLiteral("-"))
            found.erase(key);
    }
    QList<BrowsedGame> now;
    for (const auto& [key, game] : found)
        now.append(game);
    return now;
}

// The lines of a run of avahi-browse -pt with `arguments` more, while the
// event loop keeps running.
static QStringList browseOnce(const QStringList& arguments)
{
    QProcess browse;
    browse.start(QStringLiteral("avahi-browse"),
                 QStringList{QStringLiteral("-p"), QStringLiteral("-t")} + arguments + QStringList{QStringLiteral("_plintra._tcp")});
    QDeadlineTimer deadline(StartTimeoutMs);
    while (browse.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        // Keeps anything served by this same process responsive while the browse runs.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        browse.waitForFinished(10);
    }
    if (browse.state() != QProcess::NotRunning) {
        browse.kill();
        browse.waitForFinished();
    }
    // The text after the last line break yields an empty entry, which callers drop by their field
    // count. After a timeout, the lines printed so far are still returned.
    return QString::fromUtf8(browse.readAllStandardOutput()).split(u'\n');
}

int browseNames()
{
    // The same name is printed once per interface and protocol; the set counts it once.
    QSet<QString> names;
    for (const QString& line : browseOnce({})) {
        const QStringList fields = line.split(u';');
        if (fields.size() >= 4 && fields[0] == QStringLiteral("+"))
            names.insert(fields[3]);
    }
    return int(names.size());
}

// Unlike browseNames, nothing is merged: a game resolved over two protocols appears twice.
QList<BrowsedGame> browseGames()
{
    QList<BrowsedGame> games;
    for (const QString& line : browseOnce({QStringLiteral("-r")})) {
        const QStringList fields = line.split(u';');
        if (fields.size() >= 10 && fields[0] == QStringLiteral("="))
            games.append({unescape(fields[3]), fields[6], fields[7], fields[8].toUShort()});
    }
    return games;
}

Publisher::Publisher(const QStringList& arguments)
{
    startChild(process, QStringLiteral("avahi-publish"), arguments);
    // Waits for the process only; the service may not be announced yet when this returns.
    process.waitForStarted();
}

Publisher::~Publisher()
{
    // The daemon withdraws the service when this client leaves the bus.
    process.terminate();
    process.waitForFinished(5000);
}

} // namespace avahitest
