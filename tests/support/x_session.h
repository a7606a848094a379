// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A private X server for a test, and the programs it starts on it. Every
// process started here is killed when its object goes, and also when the test
// process itself dies, so that a failing or crashing test leaves nothing
// behind.

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>

namespace desktop {

inline void dieWithParent(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Asks the process to end, so that an X server removes its socket file; kills
// it when it does not.
inline void endProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Runs a command to its end; the output is kept for the failure message.
struct CommandResult {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

inline CommandResult runCommand(const QString& program, const QStringList& arguments,
                                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                                const QString& workingFolder = {}, int timeoutMs = 60000)
{
    QProcess process;
    dieWithParent(process);
    process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    CommandResult result;
    result.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = process.readAll();
    return result;
}

// Xvfb on a free display, chosen by the server itself (-displayfd), that
// only our own programs can use.
//
// -displayfd skips a number only when the server cannot bind its sockets in
// this network namespace; it takes no lock file. A server in another network
// namespace (whose abstract socket is invisible here) can therefore hold the
// same number, and either server unlinks the other's /tmp/.X11-unix socket
// when it starts or ends. Our programs still reach ours by its abstract socket,
// but nothing tells a foreign server from ours by the number alone: the server
// here demands a cookie of its own, and counts as up only once it has let a
// program with the cookie in and kept one without it out. It does not reset
// when its last program leaves, so each tool finds it as the one before left it.
class XServer {
public:
    XServer()
    {
        if (!writeCookie())
            return;
        // A server now and then never reports its display: it is ended and a
        // new one started in a process of its own.
        for (int attempt = 0; attempt < 4 && displayName.isEmpty(); ++attempt) {
            if (attempt > 0)
                ended.push_back(std::exchange(server, std::make_unique<QProcess>()));
            const QString display = start();
            if (!display.isEmpty() && isOurs(display))
                displayName = display;
            else
                stop();
        }
    }
    ~XServer() { stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool isUp() const { return !displayName.isEmpty(); }
    const QString& display() const { return displayName; }

    // The environment of a program on this server: on the real window
    // system, with a runtime folder of its own.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), displayName);
        environment.insert(QStringLiteral("XAUTHORITY"), cookiePath());
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder.path());
        environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
        return environment;
    }

    CommandResult run(const QString& program, const QStringList& arguments, int timeoutMs = 60000) const
    {
        return runCommand(program, arguments, environment(), {}, timeoutMs);
    }

    // The window whose name matches `namePattern` (a regular expression), as
    // xdotool prints it; empty when none appears within the time.
    QString waitForWindow(const QString& namePattern, int timeoutMs = 60000) const
    {
        const CommandResult found = run(QStringLiteral("xdotool"),
                                        {QStringLiteral("search"), QStringLiteral("--sync"),
                                         QStringLiteral("--name"), namePattern},
                                        timeoutMs);
        if (!found.finished || found.exitCode != 0)
            return {};
        return QString::fromLatin1(found.output).section(u'\n', 0, 0).trimmed();
    }

    // Every window on the server with its name, for a failure message.
    QString windowTree() const
    {
        return QString::fromLocal8Bit(
            run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}).output);
    }

    QByteArray property(const QString& window, const QString& name) const
    {
        return run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, name}).output.trimmed();
    }

    // What the X server shows of the window, in its own device pixels.
    QImage screenshot(const QString& window, const QString& file) const
    {
        const CommandResult taken = run(QStringLiteral("import"),
                                        {QStringLiteral("-window"), window, QStringLiteral("png:") + file});
        if (!taken.finished || taken.exitCode != 0)
            return {};
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

private:
    QString cookiePath() const { return runtimeFolder.filePath(QStringLiteral("Xauthority")); }

    // One MIT-MAGIC-COOKIE-1 for any address and display (FamilyWild).
    bool writeCookie() const
    {
        QByteArray cookie(16, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(cookie.data()), 4);
        const QByteArray name("MIT-MAGIC-COOKIE-1");
        QByteArray entry("\xff\xff\0\0\0\0", 6);
        entry += char(0) + QByteArray(1, char(name.size())) + name;
        entry += char(0) + QByteArray(1, char(cookie.size())) + cookie;
        QFile file(cookiePath());
        return runtimeFolder.isValid() && file.open(QIODevice::WriteOnly) && file.write(entry) == entry.size();
    }

    QString start()
    {
        dieWithParent(*server);
        server->setProcessChannelMode(QProcess::SeparateChannels);
        server->setStandardErrorFile(QProcess::nullDevice());
        server->start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-auth"), cookiePath(),
                      QStringLiteral("-noreset"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray line;
        while (!line.contains('\n') && server->state() != QProcess::NotRunning && server->waitForReadyRead(20000))
            line += server->readAllStandardOutput();
        bool ok = false;
        const int number = line.trimmed().toInt(&ok);
        return ok ? QStringLiteral(":%1").arg(number) : QString();
    }

    // The server on `display` lets a program with our cookie in and keeps one
    // without it out: it is this one, and it accepts connections.
    bool isOurs(const QString& display) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("XAUTHORITY"), cookiePath());
        const CommandResult with = runCommand(QStringLiteral("xdpyinfo"), {}, environment, {}, 10000);
        environment.insert(QStringLiteral("XAUTHORITY"), QProcess::nullDevice());
        const CommandResult without = runCommand(QStringLiteral("xdpyinfo"), {}, environment, {}, 10000);
        return with.finished && with.exitCode == 0 && without.finished && without.exitCode != 0
            && server->state() == QProcess::Running;
    }

    void stop() { endProcess(*server); }

    std::unique_ptr<QProcess> server = std::make_unique<QProcess>();
    // Servers of earlier attempts, kept until they have ended.
    std::vector<std::unique_ptr<QProcess>> ended;
    QString displayName;
    QTemporaryDir runtimeFolder;
};

} // namespace desktop
