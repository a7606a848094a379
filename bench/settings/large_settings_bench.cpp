// SPDX-License-Identifier: GPL-3.0-or-later
// What a config.cfg far larger than the program writes costs a window: the
// time from creating the window to its being on the screen, its resident
// memory then and once a partner has connected and been greeted, against
// the same with a config.cfg as the program writes it (the floor), each in
// a process of its own, measured in the same run.
//
//   large_settings_bench [MEGABYTES]   (default 100: a name of that size)
//
// Aims: start-up at most 100 ms and VmRSS at most 16 MiB above the floor,
// and a game that starts (the partner greeted). Exit code 1 when missed.
#include "support/raw_partner.h"
#include "support/resident_memory.h"
#include "support/test_ports.h"
#include "support/test_window.h"
#include "support/window_probe.h"
#include "window/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

constexpr quint16 FirstPort = TestPorts::LargeSettingsBench.first;
constexpr double AimStartupMs = 100;
constexpr double AimMebibytes = 16;

struct Figures {
    double startupMs = -1;
    double startMiB = -1;
    double connectedMiB = -1;
    qsizetype greetingBytes = -1;
};

// One window in `folder`: "large_settings_bench --one FOLDER PORT".
int one(const QString& folder, quint16 port)
{
    QElapsedTimer clock;
    clock.start();
    MainWindow window(testWindowOptions(folder, port, drawHostStarts(true)));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    Figures figures;
    figures.startupMs = clock.nsecsElapsed() / 1e6;
    figures.startMiB = residentKilobytes() / 1024.0;
    RawPartner partner(port);
    QByteArray greeting;
    if (partner.connectedOk
        && QTest::qWaitFor([&] { return !(greeting += partner.readAvailable()).isEmpty() && WindowProbe(window).state().connected; }, 20'000)) {
        QTest::qWait(200);
        greeting += partner.readAvailable();
        if (partner.write("2Gast") && QTest::qWaitFor([&] { return WindowProbe(window).state().myTurn; }, 20'000))
            figures.greetingBytes = greeting.size();
    }
    figures.connectedMiB = residentKilobytes() / 1024.0;
    std::printf("%.1f %.1f %.1f %lld\n", figures.startupMs, figures.startMiB, figures.connectedMiB,
                qlonglong(figures.greetingBytes));
    return 0;
}

Figures run(const char* self, const QString& folder, quint16 port)
{
    QProcess child;
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("--one"), folder, QString::number(port)});
    Figures figures;
    if (!child.waitForFinished(300'000))
        return figures;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() == 4)
        figures = {fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble(), fields[3].toLongLong()};
    return figures;
}

bool writeSettings(const QString& folder, qint64 nameBytes)
{
    QFile file(folder + QStringLiteral("/config.cfg"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("CONFIG FIL F\xD6R PLINTRA v.0.8.4\r\nNAMN ");
    const QByteArray block(1024 * 1024, 'x');
    for (qint64 left = nameBytes; left > 0; left -= block.size())
        file.write(block.first(qMin<qint64>(left, block.size())));
    return file.write("\r\nIP spel.example\r\n") > 0;
}

void report(const char* what, const Figures& figures)
{
    std::printf("  %-28s start-up %7.1f ms, VmRSS at start %7.1f MiB, connected %7.1f MiB, greeting %lld bytes\n", what,
                figures.startupMs, figures.startMiB, figures.connectedMiB, qlonglong(figures.greetingBytes));
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--one") == 0) {
        QApplication app(argc, argv);
        return one(QString::fromLocal8Bit(argv[2]), quint16(QByteArray(argv[3]).toUInt()));
    }
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    QTemporaryDir small;
    QTemporaryDir large;
    if (!writeSettings(small.path(), 5) || !writeSettings(large.path(), megabytes * 1'000'000)) {
        std::printf("cannot write the settings files\n");
        return 1;
    }
    std::printf("a window with config.cfg of a 5-byte name and of a %lld MB one:\n", qlonglong(megabytes));
    const Figures floor = run(argv[0], small.path(), FirstPort);
    report("floor, a 5-byte name:", floor);
    const Figures huge = run(argv[0], large.path(), FirstPort + 1);
    report(qPrintable(QStringLiteral("a %1 MB name:").arg(megabytes)), huge);
    const double startupOver = huge.startupMs - floor.startupMs;
    const double memoryOver = std::max(huge.startMiB, huge.connectedMiB) - std::max(floor.startMiB, floor.connectedMiB);
    const bool met = huge.greetingBytes > 0 && startupOver <= AimStartupMs && memoryOver <= AimMebibytes;
    std::printf("  over the floor: start-up %.1f ms (aim %.0f), VmRSS %.1f MiB (aim %.0f), game %s: %s\n", startupOver,
                AimStartupMs, memoryOver, AimMebibytes, huge.greetingBytes > 0 ? "started" : "NOT STARTED",
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}
