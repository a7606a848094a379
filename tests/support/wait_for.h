// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Waiting in a benchmark: the event loop runs in steps of a millisecond, so
// that the wait adds little to what is timed (QTest::qWaitFor sleeps 10 ms).

#include <QElapsedTimer>
#include <QTest>

#include <functional>

inline bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > milliseconds)
            return false;
        QTest::qWait(1);
    }
    return true;
}
