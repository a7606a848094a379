// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The memory this process holds, as the kernel counts it.

#include <QByteArray>
#include <QFile>

// VmRSS in KiB; -1 when it cannot be read.
inline long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}
