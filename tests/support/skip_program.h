// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A test program that cannot run here at all says why and ends with exit
// code 77, which CTest reports as skipped (SKIP_RETURN_CODE 77). A case that
// cannot run in a program that can (QSKIP) leaves the program's result to
// the cases that ran: a failure among them fails the program.

#include <QString>

#include <cstdio>
#include <cstdlib>

inline constexpr int SkipExitCode = 77;

[[noreturn]] inline void skipProgram(const QString& reason)
{
    std::printf("SKIP: %s\n", qPrintable(reason));
    std::fflush(stdout);
    std::fflush(stderr);
    // At once, without the exit handlers: the test's objects are still alive,
    // and their processes end with it (dieWithParent).
    std::_Exit(SkipExitCode);
}
