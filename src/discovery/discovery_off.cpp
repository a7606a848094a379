// The program built without finding partners on the network: the connect
// box lists nothing and nothing is announced.

#include "discovery/discovery.h"

class Discovery::Backend {};

Discovery::Discovery(QObject* parent)
    : QObject(parent)
{
}

Discovery::~Discovery() = default;

void Discovery::Announce(const QString&, quint16) {}
void Discovery::Withdraw() {}
void Discovery::Rename(const QString&) {}
void Discovery::StartBrowsing(quint16) {}
void Discovery::StopBrowsing() {}

QList<FoundGame> Discovery::Games() const
{
    return {};
}
