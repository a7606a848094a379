// SPDX-License-Identifier: GPL-3.0-or-later
// The program with few file descriptors, on an X server of its own: window
// after window opens by double-clicks on the background until the program
// could hold no further socket. Each further window opens all the same,
// without listening ("Err " caption), and the program keeps answering.
#include "support/x_session.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <sys/resource.h>

#ifndef PLINTRA_PROGRAM
#error "PLINTRA_PROGRAM must name the program file"
#endif

namespace {

// Counts every descriptor the program holds, its three standard streams included, so fewer than 32
// are left for sockets.
constexpr rlim_t DescriptorLimit = 32;
// Well past the point where the descriptors ran out before.
constexpr int FurtherWindows = 40;
constexpr QPoint Background(2, 130);  // left of the board's frame

} // namespace

class DescriptorsTest : public QObject {
    Q_OBJECT
private:
    desktop::XServer x;

    // The ids of the visible windows with a matching title, one from each line xdotool prints;
    // empty when none match. The test clicks the last one, so it must not ask before a window is
    // up.
    QStringList gameWindows() const
    {
        const desktop::CommandResult found = x.run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             QStringLiteral("^(Plintra|Err .*)$")});
        return QString::fromLatin1(found.output).split(u'\n', Qt::SkipEmptyParts);
    }

    QString windowName(const QString& window) const
    {
        return QString::fromLatin1(x.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window})
                                       .output.trimmed());
    }

private slots:
    void furtherWindowsOpenWhenDescriptorsRunOut()
    {
        QVERIFY2(x.isUp(), "no X server");
        QTemporaryDir folder;
        // The folder is declared before the process, so it is removed only after the process
        // object is gone.
        const QString program = folder.filePath(QStringLiteral("plintra"));
        QVERIFY(QFile::copy(QStringLiteral(PLINTRA_PROGRAM), program));

        QProcess copy;
        copy.setProcessEnvironment(x.environment());
        copy.setProcessChannelMode(QProcess::ForwardedChannels);
        // Runs in the child between fork and exec, so the low limit binds the program but neither
        // this test nor xdotool. The death signal ends the program should the test die before its
        // own kill.
        copy.setChildProcessModifier([] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const rlimit few{DescriptorLimit, DescriptorLimit};
            ::setrlimit(RLIMIT_NOFILE, &few);
        });
        copy.start(program, {});
        QVERIFY(copy.waitForStarted());
        QVERIFY2(!x.waitForWindow(QStringLiteral("^(Plintra|Err .*)$")).isEmpty(), "the program shows no window");

        QString lastName;
        // `opened` is the number of windows before the double-click: the first pass goes from 1 to
        // 2, the last from 40 to 41, more windows than the limit has descriptors.
        for (int opened = 1; opened <= FurtherWindows; ++opened) {
            const QString top = gameWindows().last();
            x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), top,
                                              QString::number(Background.x()), QString::number(Background.y()),
                                              QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                              QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("1")});
            QStringList windows;
            // Polls up to 100 times, 100 ms apart, and leaves the latest list in `windows` for the
            // check below, which also fails if one double-click opened two.
            for (int waited = 0; waited < 100 && (windows = gameWindows()).size() <= opened; ++waited)
                QThread::msleep(100);
            QVERIFY2(windows.size() == opened + 1,
                     qPrintable(QStringLiteral("window %1 did not open; the program answers no more").arg(opened + 1)));
            lastName = windowName(windows.last());
        }
        // Shows that the shortage was really reached: the newest window must have a caption such
        // as "Err 12:34:56", not the plain title.
        QVERIFY2(QRegularExpression(QStringLiteral("^Err \\d\\d:\\d\\d:\\d\\d$")).match(lastName).hasMatch(),
                 qPrintable(lastName));
        QVERIFY(copy.state() == QProcess::Running);
        copy.kill();
        copy.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(DescriptorsTest)
#include "descriptors_test.moc"
