// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real screen reader on a desktop of the test's own: an X server, a D-Bus
// session bus with the AT-SPI bus, speech-dispatcher speaking into libao's
// null output, and Orca with a settings folder of its own. What Orca would
// say is read from its debug file, line by line as it writes it.

#include "support/accessibility_buses.h"
#include "support/x_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace desktop {

class ScreenReader {
public:
    ScreenReader() = default;
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;
    ~ScreenReader()
    {
        endProcess(orca);
        // Orca's whole debug log beside the transcript, for a developer.
        if (transcript.isOpen())
            QFile::copy(debugFile.fileName(), transcript.fileName() + QStringLiteral(".orca-debug"));
        endProcess(accessibilityBus);
        endProcess(sessionBus);
        // speech-dispatcher, started by Orca's client, ends when its last
        // client has gone; the one left in our runtime folder is ours.
        QFile pidFile(home.filePath(QStringLiteral("runtime/speech-dispatcher/pid/speech-dispatcher.pid")));
        if (pidFile.open(QIODevice::ReadOnly)) {
            const int pid = pidFile.readAll().trimmed().toInt();
            if (pid > 1)
                ::kill(pid, SIGTERM);
        }
        server.reset();
    }

    // Starts the desktop and Orca, and waits until Orca speaks; the reason
    // when something cannot start here, empty when all is up.
    QString start()
    {
        const QString orcaLauncher = QStandardPaths::findExecutable(QStringLiteral("orca"));
        const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        QString launcher;
        for (const QString& candidate : {QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                                        QStringLiteral("/usr/lib/at-spi2-core/at-spi-bus-launcher")})
            if (QFile::exists(candidate))
                launcher = candidate;
        if (orcaLauncher.isEmpty())
            return QStringLiteral("Orca is not installed (Debian: orca)");
        if (QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher")).isEmpty())
            return QStringLiteral("speech-dispatcher is not installed");
        if (busDaemon.isEmpty() || launcher.isEmpty())
            return QStringLiteral("no dbus-daemon or at-spi-bus-launcher (Debian: dbus-daemon at-spi2-core)");
        for (const char* program : {"Xvfb", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program));
        if (!home.isValid())
            return QStringLiteral("no temporary folder");

        // Orca's launcher writes its debug file in blocks; the copy writes it
        // by lines, and neither looks for nor is found by an Orca of the user's.
        QFile original(orcaLauncher);
        if (!original.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read ") + orcaLauncher;
        QString script = QString::fromUtf8(original.readAll());
        const QString opening = QStringLiteral("open(args.debug_file, 'w')");
        const QString named = QStringLiteral("setProcessName('orca')");
        const QString others = QStringLiteral("if otherOrcas():");
        if (!script.contains(opening) || !script.contains(named) || !script.contains(others))
            return QStringLiteral("this Orca's launcher is not the one the test knows how to adapt");
        script.replace(opening, QStringLiteral("open(args.debug_file, 'w', buffering=1)"));
        script.replace(named, QStringLiteral("setProcessName('orca-under-test')"));
        script.replace(others, QStringLiteral("if False:"));
        const QString copy = home.filePath(QStringLiteral("orca-line-buffered"));
        QFile copied(copy);
        if (!copied.open(QIODevice::WriteOnly) || copied.write(script.toUtf8()) < 0)
            return QStringLiteral("cannot write the launcher's copy");
        copied.close();
        copied.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // A home of the test's own: speech-dispatcher's configuration, libao's
        // null output, Orca's settings.
        QDir folder(home.path());
        for (const char* path : {"config/speech-dispatcher", "runtime", "orca", "data", "cache"})
            folder.mkpath(QString::fromLatin1(path));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(QStringLiteral("config/speech-dispatcher/speechd.conf"),
                  "AudioOutputMethod \"libao\"\n"
                  "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                  "DefaultModule espeak-ng\n"
                  "LogLevel 2\n");
        writeFile(QStringLiteral(".libao"), "default_driver=null\n");

        server = std::make_unique<XServer>();
        if (!server->isUp())
            return QStringLiteral("Xvfb did not start");
        environment = server->environment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        environment.remove(QStringLiteral("SPEECHD_ADDRESS"));
        environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));

        if (const QString failure = startAccessibilityBuses(sessionBus, accessibilityBus, environment, busDaemon,
                                                            launcher, TimeoutMs);
            !failure.isEmpty())
            return failure;

        debugFile.setFileName(home.filePath(QStringLiteral("orca-debug.txt")));
        // Where a developer wants the transcript of what was said, as it is said.
        if (const QString file = qEnvironmentVariable("PLINTRA_SPEECH_TRANSCRIPT"); !file.isEmpty()) {
            transcript.setFileName(file);
            transcript.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        }
        dieWithParent(orca);
        orca.setProcessEnvironment(environment);
        orca.setProcessChannelMode(QProcess::MergedChannels);
        orca.setStandardOutputFile(home.filePath(QStringLiteral("orca-output.txt")));
        orca.start(QStringLiteral("/usr/bin/python3"),
                   {copy, QStringLiteral("-u"), home.filePath(QStringLiteral("orca")),
                    QStringLiteral("--debug-file=") + debugFile.fileName()});
        if (!orca.waitForStarted(TimeoutMs))
            return QStringLiteral("Orca did not start");
        if (!waitFor(QStringLiteral("Screen reader on"), 60000))
            return QStringLiteral("Orca did not speak (its output: %1)").arg(orcaOutput());
        return {};
    }

    QProcessEnvironment environment;
    std::unique_ptr<XServer> server;

    // Everything spoken so far, one utterance a line.
    const QStringList& spoken()
    {
        readDebugFile();
        return speech;
    }

    // A mark in what has been spoken, for `since`.
    qsizetype mark() { return spoken().size(); }
    QStringList since(qsizetype mark)
    {
        const QStringList& all = spoken();
        return all.mid(std::min(mark, all.size()));
    }

    // Waits for an utterance after `from` that contains `text`.
    bool waitFor(const QString& text, int timeoutMs = TimeoutMs, qsizetype from = 0)
    {
        const QDeadlineTimer deadline(timeoutMs);
        do {
            for (const QString& line : since(from))
                if (line.contains(text))
                    return true;
            QTest::qWait(50);
        } while (!deadline.hasExpired() && orca.state() == QProcess::Running);
        for (const QString& line : since(from))
            if (line.contains(text))
                return true;
        return false;
    }

    // Lets Orca finish speaking what the last action made it say: nothing
    // new for a while.
    void settle(int quietMs = 1500, int timeoutMs = TimeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        qsizetype lines = debugLines;
        QDeadlineTimer quiet(quietMs);
        while (!deadline.hasExpired() && !quiet.hasExpired()) {
            QTest::qWait(50);
            readDebugFile();
            if (debugLines != lines) {
                lines = debugLines;
                quiet.setRemainingTime(quietMs);
            }
        }
    }

    QString orcaOutput()
    {
        QFile output(home.filePath(QStringLiteral("orca-output.txt")));
        return output.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(output.readAll().right(2000)) : QString();
    }

    static constexpr int TimeoutMs = 60000;

private:
    void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(home.filePath(path));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }

    void readDebugFile()
    {
        if (!debugFile.isOpen() && !debugFile.open(QIODevice::ReadOnly))
            return;
        pending += debugFile.readAll();
        static const QRegularExpression utterance(QStringLiteral("SPEECH OUTPUT: '(.*)'(\\{.*\\})?\\s*$"));
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            ++debugLines;
            const QRegularExpressionMatch match = utterance.match(line);
            if (match.hasMatch() && !match.captured(1).trimmed().isEmpty()) {
                speech << match.captured(1);
                if (transcript.isOpen())
                    transcript.write(match.captured(1).toUtf8() + '\n');
            }
        }
    }

    QTemporaryDir home;
    QProcess sessionBus;
    QProcess accessibilityBus;
    QProcess orca;
    QFile debugFile;
    QFile transcript;
    QByteArray pending;
    qsizetype debugLines = 0;
    QStringList speech;
};

} // namespace desktop
