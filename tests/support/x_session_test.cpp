// SPDX-License-Identifier: GPL-3.0-or-later
// The X session of the real-window tests among other X servers: servers that
// already run on the display numbers it would pick, in this network namespace
// and in another one, where their abstract sockets are out of sight but their
// lock files and /tmp/.X11-unix sockets are shared.

#include "support/skip_program.h"
#include "support/x_session.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// A bare Xvfb on a display number given by the test, seen at 640 x 480 so
// that it cannot pass for a session's server.
class ForeignServer {
public:
    static constexpr int StartMs = 30000;

    ForeignServer(int number, bool otherNamespace)
    {
        desktop::dieWithParent(process);
        process.setStandardErrorFile(QProcess::nullDevice());
        QStringList arguments{QStringLiteral(":%1").arg(number), QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")};
        if (otherNamespace)
            process.start(QStringLiteral("unshare"), QStringList{QStringLiteral("-n"), QStringLiteral("Xvfb")} + arguments);
        else
            process.start(QStringLiteral("Xvfb"), arguments);
        // Up once the lock file is its own and it listens on its socket,
        // which the session sees from either namespace. A number someone
        // else holds makes it exit.
        const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(number);
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        const auto gone = [this] { return process.state() != QProcess::Running; };
        const auto owned = [&] {
            QFile file(lock);
            return file.open(QIODevice::ReadOnly) && file.readAll().trimmed().toLongLong() == process.processId()
                   && QFileInfo::exists(socket);
        };
        up = process.waitForStarted(StartMs) && QTest::qWaitFor([&] { return gone() || owned(); }, StartMs)
             && !gone();
    }
    ~ForeignServer() { desktop::endProcess(process); }
    bool running() const { return up && process.state() == QProcess::Running; }

private:
    QProcess process;
    bool up = false;
};

int displayNumber(const QString& display)
{
    return display.mid(1).toInt();
}

QSize rootSize(const desktop::XServer& server)
{
    const desktop::CommandResult info = server.run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    const QString text = QString::fromLatin1(info.output);
    const auto width = QRegularExpression(QStringLiteral(R"(Width:\s*(\d+))")).match(text);
    const auto height = QRegularExpression(QStringLiteral(R"(Height:\s*(\d+))")).match(text);
    return width.hasMatch() && height.hasMatch() ? QSize(width.captured(1).toInt(), height.captured(1).toInt())
                                                 : QSize();
}

} // namespace

class XSessionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        for (const char* program : {"Xvfb", "xdpyinfo", "xwininfo", "unshare"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                skipProgram(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program)));
        if (desktop::runCommand(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")}).exitCode
            != 0)
            skipProgram(QStringLiteral("no network namespace can be made here (unshare -n needs root or user namespaces)"));
    }

    void ownServerAmongForeignOnes_data()
    {
        QTest::addColumn<bool>("otherNamespace");
        QTest::newRow("foreign servers in this network namespace") << false;
        QTest::newRow("foreign servers in another network namespace") << true;
    }

    // Foreign servers on the next numbers a session would pick; two sessions
    // started then each reach a server of their own.
    void ownServerAmongForeignOnes()
    {
        QFETCH(bool, otherNamespace);
        int next = 0;
        {
            const desktop::XServer probe;
            QVERIFY2(probe.isUp(), "Xvfb did not start");
            next = displayNumber(probe.display());
        }
        // Other programs may take some of these numbers meanwhile; they are
        // then foreign servers too, and the next numbers are tried.
        std::vector<std::unique_ptr<ForeignServer>> foreign;
        for (int number = next; number < next + 20 && foreign.size() < 3; ++number) {
            auto server = std::make_unique<ForeignServer>(number, otherNamespace);
            if (server->running())
                foreign.push_back(std::move(server));
        }
        QCOMPARE(foreign.size(), std::size_t(3));

        const desktop::XServer first;
        const desktop::XServer second;
        for (const desktop::XServer* session : {&first, &second}) {
            QVERIFY2(session->isUp(), "the session found no server of its own");
            QCOMPARE(rootSize(*session), QSize(1024, 768));
            QVERIFY(!session->windowTree().isEmpty());
        }
        QVERIFY(first.display() != second.display());
        for (const auto& server : foreign)
            QVERIFY(server->running());
    }
};

QTEST_GUILESS_MAIN(XSessionTest)
#include "x_session_test.moc"
