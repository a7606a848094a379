// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/game_browser.h"

#include "discovery/avahi_link.h"

#include <QDBusObjectPath>
#include <QNetworkInterface>

#include <algorithm>

namespace {

// What a network full of announcements may cost. At most this many resolved
// games are followed (a game being resolved holds a place too)...
constexpr int MaxGames = 64;
// ...at most this many seen games are kept, resolved or waiting...
constexpr std::size_t MaxServices = 1024;
// ...and at most this many resolve calls are under way at once, two a game
// (IPv4 and IPv6). The daemon takes 5 s to give up on a host without an
// address, so this is also how many such names cost 5 s of the others' wait.
constexpr int MaxCallsInFlight = 128;
// A game that does not resolve is tried this many times, the second time
// after 2 s and then after twice as long each time.
constexpr int MaxAttempts = 4;
constexpr qint64 FirstRetryMs = 2000;

constexpr qsizetype MaxNameLength = 63;
constexpr qsizetype MaxHostLength = 63;

} // namespace

GameBrowser::GameBrowser(const AvahiLink& link, QObject* parent)
    : QObject(parent)
    , link(link)
{
    clock.start();
    retryTimer.setSingleShot(true);
    connect(&retryTimer, &QTimer::timeout, this, &GameBrowser::pump);
}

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
    busy = false;
    browserPath.clear();
    forget();
}

// Replies to calls made before this are not waited for.
void GameBrowser::forget()
{
    ++generation;
    callsInFlight = 0;
    retryTimer.stop();
    const bool anyResolved = std::any_of(services.begin(), services.end(),
                                         [](const auto& entry) { return entry.second.stage == Stage::Resolved; });
    services.clear();
    if (anyResolved && changed)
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

std::optional<std::pair<GameBrowser::Key, std::pair<int, int>>> GameBrowser::sightingOf(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 6)
        return std::nullopt;
    return std::pair{Key{arguments[2].toString(), arguments[4].toString()},
                     std::pair{arguments[0].toInt(), arguments[1].toInt()}};
}

void GameBrowser::itemNew(const QDBusMessage& message)
{
    if (!link.isFromDaemon(message) || message.path() != browserPath)
        return;
    const auto sighting = sightingOf(message);
    if (!sighting)
        return;
    const auto& [key, where] = *sighting;
    auto found = services.find(key);
    if (found == services.end()) {
        if (services.size() >= MaxServices && !makeRoom())
            return;
        found = services.emplace(key, Service{}).first;
        found->second.order = nextOrder++;
        found->second.dueMs = clock.elapsed();
    }
    found->second.seenOn.insert(where);
    if ((message.arguments()[5].toUInt() & avahi::ResultOurOwn) != 0)
        found->second.ourOwn = true;
    pump();
}

// A full queue makes room for a new name by forgetting the oldest that
// could not be resolved.
bool GameBrowser::makeRoom()
{
    auto oldest = services.end();
    for (auto entry = services.begin(); entry != services.end(); ++entry)
        if (entry->second.stage == Stage::GivenUp
            && (oldest == services.end() || entry->second.order < oldest->second.order))
            oldest = entry;
    if (oldest == services.end())
        return false;
    services.erase(oldest);
    return true;
}

void GameBrowser::itemRemove(const QDBusMessage& message)
{
    if (!link.isFromDaemon(message) || message.path() != browserPath)
        return;
    const auto sighting = sightingOf(message);
    if (!sighting)
        return;
    const auto found = services.find(sighting->first);
    if (found == services.end())
        return;
    found->second.seenOn.erase(sighting->second);
    if (!found->second.seenOn.empty())
        return;
    const bool wasShown = found->second.stage == Stage::Resolved;
    services.erase(found);
    pump();
    if (wasShown && changed)
        changed();
}

// Starts resolving the games that wait, oldest first and those never tried
// before those tried again, while there is room.
void GameBrowser::pump()
{
    const qint64 now = clock.elapsed();
    int held = 0;
    for (const auto& [key, service] : services)
        held += service.stage == Stage::Resolved || service.stage == Stage::Resolving;
    while (held < MaxGames && callsInFlight + 2 <= MaxCallsInFlight) {
        auto best = services.end();
        for (auto entry = services.begin(); entry != services.end(); ++entry) {
            const Service& service = entry->second;
            if (service.stage == Stage::Waiting && service.dueMs <= now
                && (best == services.end()
                    || std::pair{service.failures, service.order} < std::pair{best->second.failures, best->second.order}))
                best = entry;
        }
        if (best == services.end())
            break;
        resolve(best->first, best->second);
        ++held;
    }
    // Those waiting to be tried again are looked at when the first is due.
    std::optional<qint64> nextDue;
    for (const auto& [key, service] : services)
        if (service.stage == Stage::Waiting && service.dueMs > now)
            nextDue = std::min(nextDue.value_or(service.dueMs), service.dueMs);
    if (nextDue)
        retryTimer.start(int(*nextDue - now));
}

void GameBrowser::resolve(const Key& key, Service& service)
{
    service.stage = Stage::Resolving;
    service.callsLeft = 2;
    callsInFlight += 2;
    const auto& [name, domain] = key;
    const auto& [interface, protocol] = *service.seenOn.begin();
    for (const int addressProtocol : {avahi::IPv4, avahi::IPv6}) {
        const QList<QVariant> arguments{interface, protocol, name, avahi::GameType, domain, addressProtocol, 0u};
        link.call(this, QStringLiteral("/"), avahi::ServerInterface, QStringLiteral("ResolveService"), arguments,
                  [this, key, order = service.order, generation = generation](const QDBusMessage& reply) {
                      if (generation != this->generation)
                          return;
                      --callsInFlight;
                      resolved(key, order, reply);
                      pump();
                  });
    }
}

// The address comes from the daemon's resolver only; the host name is shown
// but never connected to.
void GameBrowser::resolved(const Key& key, quint64 order, const QDBusMessage& reply)
{
    const auto found = services.find(key);
    if (found == services.end() || found->second.order != order)
        return;
    Service& service = found->second;
    --service.callsLeft;
    const QList<QVariant> arguments = reply.arguments();
    QHostAddress address;
    if (!link.isFromDaemon(reply) || reply.type() != QDBusMessage::ReplyMessage || arguments.size() < 9
        || !address.setAddress(arguments[7].toString())) {
        attemptEnded(service);
        return;
    }
    if (arguments[8].toUInt() != port) {
        // Another program's service under the game's type: nothing to retry.
        if (service.stage == Stage::Resolving)
            service.stage = Stage::GivenUp;
        return;
    }
    service.host = plainNetworkText(arguments[5].toString(), MaxHostLength);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        service.ipv4 = address;
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        if (address.isLinkLocal())
            address.setScopeId(QNetworkInterface::interfaceNameFromIndex(arguments[0].toInt()));
        service.ipv6 = address;
    }
    service.stage = Stage::Resolved;
    if (changed)
        changed();
}

void GameBrowser::attemptEnded(Service& service)
{
    if (service.callsLeft > 0 || service.stage != Stage::Resolving)
        return;
    ++service.failures;
    if (service.failures >= MaxAttempts) {
        service.stage = Stage::GivenUp;
        return;
    }
    service.stage = Stage::Waiting;
    service.dueMs = clock.elapsed() + (FirstRetryMs << (service.failures - 1));
}

QList<FoundGame> GameBrowser::games(const std::function<bool(const QString& name)>& isOwn) const
{
    std::vector<std::pair<quint64, FoundGame>> found;
    for (const auto& [key, service] : services) {
        const auto& [name, domain] = key;
        if (service.stage != Stage::Resolved || (service.ourOwn && isOwn(name)))
            continue;
        FoundGame game;
        game.key = name + QChar(u'\0') + domain;
        game.name = plainNetworkText(name, MaxNameLength);
        game.host = service.host;
        game.address = (service.ipv4.isNull() ? service.ipv6 : service.ipv4).toString();
        found.emplace_back(service.order, game);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<FoundGame> games;
    for (const auto& [order, game] : found)
        games.append(game);
    return games;
}
