// SPDX-License-Identifier: GPL-3.0-or-later
// The program built without finding partners on the network: the connect
// box lists nothing and nothing is announced.

#include "discovery/discovery.h"

class Discovery::Backend {};

Discovery::Discovery(QObject* parent)
    : QObject(parent)
{
}

Discovery::~Discovery() = default;

void Discovery::announce(const QString&, quint16) {}
void Discovery::withdraw() {}
void Discovery::rename(const QString&) {}
void Discovery::startBrowsing(quint16) {}
void Discovery::stopBrowsing() {}

QList<FoundGame> Discovery::games() const
{
    return {};
}
