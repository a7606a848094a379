// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A copy of the program in a folder of its own (its config.cfg and start.flm
// stay there), running on a test's X server, and its main window.

#include "support/x_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

namespace desktop {

class ProgramCopy {
public:
    ProgramCopy() = default;
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;
    ~ProgramCopy()
    {
        process.kill();
        process.waitForFinished(5000);
    }

    // Starts `binary` from the folder and waits for its one window; empty
    // when none appears (the copy's own output then tells why).
    QString start(const XServer& server, const QString& binary,
                  const QProcessEnvironment& environment, int timeoutMs = 20000)
    {
        const QString program = folder.filePath(QStringLiteral("plintra"));
        if (!QFile::copy(binary, program))
            return {};
        dieWithParent(process);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, {});
        if (!process.waitForStarted(10000))
            return {};
        const QDeadlineTimer deadline(timeoutMs);
        while (window.isEmpty() && !deadline.hasExpired() && process.state() == QProcess::Running) {
            const CommandResult found = server.run(QStringLiteral("xdotool"),
                                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                    QStringLiteral("--pid"), QString::number(process.processId())});
            window = QString::fromLatin1(found.output).section(u'\n', 0, 0).trimmed();
            if (window.isEmpty())
                QTest::qWait(100);
        }
        return window;
    }

    QString output() { return QString::fromLocal8Bit(process.readAll()); }

    QTemporaryDir folder;
    QProcess process;
    QString window;
};

} // namespace desktop
