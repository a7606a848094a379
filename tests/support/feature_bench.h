// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks of one optional feature share: their two options, the
// start-up time of the program with and without the feature, and medians.

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

struct RunsAndRounds {
    int runs = 30;    // start-ups of each program
    int rounds = 10;  // timed attempts of the feature
};

// --runs N (at least 1) and --rounds N (1 to 99).
inline RunsAndRounds runsAndRounds(int argc, char* argv[])
{
    RunsAndRounds options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--runs") == 0)
            options.runs = std::max(1, std::atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--rounds") == 0)
            options.rounds = std::clamp(std::atoi(argv[i + 1]), 1, 99);
    }
    return options;
}

// desktop_startup_bench on the program and on its build without the feature,
// both beside this benchmark's folder; its exit code.
inline int startupComparison(int runs, const QString& withoutFeature)
{
    const QString here = QCoreApplication::applicationDirPath();
    QProcess startup;
    startup.setProcessChannelMode(QProcess::ForwardedChannels);
    startup.start(here + QStringLiteral("/desktop_startup_bench"),
                  {QStringLiteral("--runs"), QString::number(runs), QStringLiteral("--settle"), QStringLiteral("0.3"),
                   here + QStringLiteral("/../plintra"), here + QStringLiteral("/../") + withoutFeature});
    startup.waitForFinished(-1);
    return startup.exitCode();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
