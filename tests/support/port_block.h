// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Hands out the ports of one test program, one after the other, so that no
// two windows of a run ever share one by accident.

#include <QtGlobal>

class PortBlock {
public:
    PortBlock(quint16 first, quint16 last)
        : nextPort(first)
        , lastPort(last)
    {
    }
    quint16 next()
    {
        if (nextPort > lastPort)
            qFatal("port block used up");
        return nextPort++;
    }

private:
    quint16 nextPort;
    quint16 lastPort;
};
