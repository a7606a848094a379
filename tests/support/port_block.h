// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Hands out the ports of one test program from its range in the registry,
// one after the other, so that no two windows of a run ever share one by
// accident. A port that another program on the machine holds right now is
// passed over, so that a stranger's server cannot make a test fail.

#include "support/test_ports.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QtGlobal>

class PortBlock {
public:
    explicit PortBlock(const PortRange& range)
        : nextPort(range.first)
        , lastPort(range.last)
        , name(range.name)
    {
    }
    quint16 next()
    {
        while (nextPort <= lastPort) {
            const quint16 port = nextPort++;
            if (isFree(port))
                return port;
        }
        qFatal("the ports of %s are used up", name);
    }

    // Whether this process could listen on `port` as the game does.
    static bool isFree(quint16 port)
    {
        QTcpServer probe;
        return probe.listen(QHostAddress::Any, port);
    }

private:
    quint32 nextPort;
    quint16 lastPort;
    const char* name;
};
