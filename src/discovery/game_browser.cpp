// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/game_browser.h"

#include "discovery/avahi_link.h"

#include <QDBusObjectPath>
#include <QNetworkInterface>


namespace {

// What a network full of announcements may cost: sightings beyond this many
// are not followed.
constexpr std::size_t MaxSightings = 64;
constexpr qsizetype MaxNameLength = 63;
constexpr qsizetype MaxHostLength = 63;

} // namespace

GameBrowser::~GameBrowser()
{
    stop();
}

void GameBrowser::start(quint16 gamePort)
{
    port = gamePort;
    wanted = true;
    step();
}

void GameBrowser::stop()
{
    wanted = false;
    step();
}

void GameBrowser::daemonCame()
{
    step();
}

void GameBrowser::daemonGone()
{
    ++generation;
    busy = false;
    browserPath.clear();
    forget();
}

void GameBrowser::forget()
{
    if (sightings.empty())
        return;
    sightings.clear();
    if (changed)
        changed();
}

void GameBrowser::connectSignals(bool on)
{
    for (const auto& [name, slot] : {std::pair{"ItemNew", SLOT(itemNew(QDBusMessage))},
                                     std::pair{"ItemRemove", SLOT(itemRemove(QDBusMessage))}}) {
        if (on)
            link.connectSignal(browserPath, avahi::ServiceBrowserInterface, QString::fromLatin1(name), this, slot);
        else
            link.disconnectSignal(browserPath, avahi::ServiceBrowserInterface, QString::fromLatin1(name), this,
                                  slot);
    }
}

void GameBrowser::step()
{
    if (busy || link.daemon.isEmpty())
        return;
    if (!wanted && !browserPath.isEmpty()) {
        connectSignals(false);
        link.send(browserPath, avahi::ServiceBrowserInterface, QStringLiteral("Free"));
        browserPath.clear();
        ++generation;
        forget();
        return;
    }
    if (!wanted || !browserPath.isEmpty())
        return;
    // A browser that is prepared first and started once its signals are
    // routed loses none of the games it finds at once.
    busy = true;
    const QList<QVariant> arguments{avahi::AnyInterface, avahi::AnyProtocol, avahi::GameType, QString(), 0u};
    link.call(this, QStringLiteral("/"), avahi::Server2Interface, QStringLiteral("ServiceBrowserPrepare"), arguments,
              [this, generation = generation](const QDBusMessage& reply) {
                  if (generation != this->generation)
                      return;
                  busy = false;
                  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
                      || !link.isFromDaemon(reply))
                      return;
                  browserPath = reply.arguments().constFirst().value<QDBusObjectPath>().path();
                  if (browserPath.isEmpty())
                      return;
                  connectSignals(true);
                  link.send(browserPath, avahi::ServiceBrowserInterface, QStringLiteral("Start"));
                  step();
              });
}

std::optional<GameBrowser::Key> GameBrowser::keyOf(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 6)
        return std::nullopt;
    return Key{arguments[0].toInt(), arguments[1].toInt(), arguments[2].toString(), arguments[4].toString()};
}

void GameBrowser::itemNew(const QDBusMessage& message)
{
    if (!link.isFromDaemon(message) || message.path() != browserPath)
        return;
    const std::optional<Key> key = keyOf(message);
    if (!key || sightings.count(*key) || sightings.size() >= MaxSightings)
        return;
    Sighting& sighting = sightings[*key];
    sighting.id = nextId++;
    sighting.ourOwn = (message.arguments()[5].toUInt() & avahi::ResultOurOwn) != 0;
    resolve(*key, sighting.id, avahi::IPv4);
    resolve(*key, sighting.id, avahi::IPv6);
}

void GameBrowser::itemRemove(const QDBusMessage& message)
{
    if (!link.isFromDaemon(message) || message.path() != browserPath)
        return;
    const std::optional<Key> key = keyOf(message);
    if (key && sightings.erase(*key) && changed)
        changed();
}

void GameBrowser::resolve(const Key& key, quint64 id, int addressProtocol)
{
    const auto& [interface, protocol, name, domain] = key;
    const QList<QVariant> arguments{interface, protocol, name, avahi::GameType, domain, addressProtocol, 0u};
    link.call(this, QStringLiteral("/"), avahi::ServerInterface, QStringLiteral("ResolveService"), arguments,
              [this, key, id](const QDBusMessage& reply) { resolved(key, id, reply); });
}

// The address comes from the daemon's resolver only; the host name is shown
// but never connected to.
void GameBrowser::resolved(const Key& key, quint64 id, const QDBusMessage& reply)
{
    const auto found = sightings.find(key);
    if (found == sightings.end() || found->second.id != id || !link.isFromDaemon(reply))
        return;
    const QList<QVariant> arguments = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || arguments.size() < 9)
        return;
    if (arguments[8].toUInt() != port)
        return;
    QHostAddress address;
    if (!address.setAddress(arguments[7].toString()))
        return;
    Sighting& sighting = found->second;
    sighting.host = plainNetworkText(arguments[5].toString(), MaxHostLength);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        sighting.ipv4 = address;
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        if (address.isLinkLocal())
            address.setScopeId(QNetworkInterface::interfaceNameFromIndex(std::get<0>(key)));
        sighting.ipv6 = address;
    }
    if (changed)
        changed();
}

QList<FoundGame> GameBrowser::games(const std::function<bool(const QString& name)>& isOwn) const
{
    struct Merged {
        FoundGame game;
        bool hasIPv4 = false;
    };
    std::map<std::pair<QString, QString>, Merged> merged;
    for (const auto& [key, sighting] : sightings) {
        const auto& [interface, protocol, name, domain] = key;
        if ((sighting.ipv4.isNull() && sighting.ipv6.isNull()) || (sighting.ourOwn && isOwn(name)))
            continue;
        Merged& entry = merged[{name, domain}];
        entry.game.name = plainNetworkText(name, MaxNameLength);
        if (!sighting.ipv4.isNull() && !entry.hasIPv4) {
            entry.game.address = sighting.ipv4.toString();
            entry.game.host = sighting.host;
            entry.hasIPv4 = true;
        } else if (entry.game.address.isEmpty()) {
            entry.game.address = sighting.ipv6.toString();
            entry.game.host = sighting.host;
        }
    }
    QList<FoundGame> games;
    for (const auto& [key, entry] : merged)
        games.append(entry.game);
    return games;
}
