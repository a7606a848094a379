#pragma once

// A private X server for a test, and the programs it starts on it. Every
// process started here is killed when its object goes, and also when the test
// process itself dies, so that a failing or crashing test leaves nothing
// behind.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <signal.h>
#include <sys/prctl.h>

namespace desktop {

inline void dieWithParent(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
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

// Xvfb on a free display, chosen by the server itself (-displayfd).
class XServer {
public:
    XServer()
    {
        dieWithParent(server);
        server.setProcessChannelMode(QProcess::SeparateChannels);
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                              QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp")});
        QByteArray line;
        while (!line.contains('\n') && server.state() != QProcess::NotRunning && server.waitForReadyRead(10000))
            line += server.readAllStandardOutput();
        bool ok = false;
        const int number = line.trimmed().toInt(&ok);
        if (ok)
            displayName = QStringLiteral(":%1").arg(number);
    }
    ~XServer()
    {
        server.kill();
        server.waitForFinished(5000);
    }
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
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder.path());
        environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
        return environment;
    }

    CommandResult run(const QString& program, const QStringList& arguments, int timeoutMs = 20000) const
    {
        return runCommand(program, arguments, environment(), {}, timeoutMs);
    }

    // The window whose name matches `namePattern` (a regular expression), as
    // xdotool prints it; empty when none appears within the time.
    QString waitForWindow(const QString& namePattern, int timeoutMs = 20000) const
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
    QProcess server;
    QString displayName;
    QTemporaryDir runtimeFolder;
};

} // namespace desktop
