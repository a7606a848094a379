#include "discovery/game_announcer.h"

#include "discovery/avahi_link.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

#include <utility>

namespace {

// Renames after collisions, for one name the window asked for; beyond it the
// network keeps answering with a collision and the game stays unannounced.
constexpr int MaxCollisions = 16;

} // namespace

GameAnnouncer::GameAnnouncer(const AvahiLink& link, QObject* parent)
    : QObject(parent)
    , link(link)
{
}

GameAnnouncer::~GameAnnouncer()
{
    // The daemon drops the group when the window's bus connection closes;
    // freeing it first ends the announcement even if that connection lives on.
    if (!groupPath.isEmpty())
        link.Send(groupPath, avahi::EntryGroupInterface, QStringLiteral("Free"));
}

void GameAnnouncer::Announce(const QString& name, quint16 port)
{
    const Service service{name, port};
    if (wanted && wanted->port == port && wanted->name == name)
        return;
    wanted = service;
    collisions = 0;
    gaveUp = false;
    Step();
}

void GameAnnouncer::Rename(const QString& name)
{
    if (wanted)
        Announce(name, wanted->port);
}

void GameAnnouncer::Withdraw()
{
    wanted.reset();
    Step();
}

bool GameAnnouncer::MayBeOwnName(const QString& name) const
{
    return (wanted && wanted->name == name) || (applied && applied->name == name);
}

void GameAnnouncer::DaemonCame()
{
    gaveUp = false;
    Step();
}

void GameAnnouncer::DaemonGone()
{
    ++generation;
    groupPath.clear();
    pendingCollision.reset();
    applied.reset();
    busy = false;
    if (namesChanged)
        namesChanged();
}

std::function<void(const QDBusMessage&)> GameAnnouncer::Current(std::function<void(const QDBusMessage&)> then)
{
    return [this, then = std::move(then), generation = generation](const QDBusMessage& reply) {
        if (generation != this->generation)
            return;
        busy = false;
        then(reply);
    };
}

void GameAnnouncer::Step()
{
    if (busy || gaveUp || link.daemon.isEmpty())
        return;
    if (pendingCollision) {
        const QString name = *std::exchange(pendingCollision, std::nullopt);
        Collided(name);
        return;
    }
    if (applied == wanted)
        return;
    if (groupPath.isEmpty()) {
        if (wanted)
            CreateGroup();
        return;
    }
    busy = true;
    if (applied) {
        link.Call(this, groupPath, avahi::EntryGroupInterface, QStringLiteral("Reset"), {},
                  Current([this](const QDBusMessage&) {
                      applied.reset();
                      if (namesChanged)
                          namesChanged();
                      Step();
                  }));
        return;
    }
    AddService();
}

void GameAnnouncer::CreateGroup()
{
    busy = true;
    link.Call(this, QStringLiteral("/"), avahi::ServerInterface, QStringLiteral("EntryGroupNew"), {},
              Current([this](const QDBusMessage& reply) {
                  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
                      || !link.IsFromDaemon(reply)) {
                      gaveUp = true;
                      return;
                  }
                  groupPath = reply.arguments().constFirst().value<QDBusObjectPath>().path();
                  if (groupPath.isEmpty()) {
                      gaveUp = true;
                      return;
                  }
                  link.ConnectSignal(groupPath, avahi::EntryGroupInterface, QStringLiteral("StateChanged"), this,
                                     SLOT(groupStateChanged(QDBusMessage)));
                  Step();
              }));
}

void GameAnnouncer::AddService()
{
    const Service service = *wanted;
    QDBusArgument noText;  // an empty array of byte arrays, type "aay"
    noText.beginArray(QMetaType::fromType<QByteArray>());
    noText.endArray();
    const QList<QVariant> arguments{avahi::AnyInterface, avahi::AnyProtocol, 0u, service.name, avahi::GameType,
                                    QString(), QString(), QVariant::fromValue(service.port),
                                    QVariant::fromValue(noText)};
    link.Call(this, groupPath, avahi::EntryGroupInterface, QStringLiteral("AddService"), arguments,
              Current([this, service](const QDBusMessage& reply) {
                  if (reply.type() == QDBusMessage::ErrorMessage) {
                      if (reply.errorName() == avahi::CollisionError)
                          Collided(service.name);
                      else
                          gaveUp = true;
                      return;
                  }
                  busy = true;
                  link.Call(this, groupPath, avahi::EntryGroupInterface, QStringLiteral("Commit"), {},
                            Current([this, service](const QDBusMessage& reply) {
                                applied = service;
                                if (reply.type() == QDBusMessage::ErrorMessage)
                                    gaveUp = true;
                                if (namesChanged)
                                    namesChanged();
                                Step();
                            }));
              }));
}

void GameAnnouncer::groupStateChanged(const QDBusMessage& message)
{
    if (!link.IsFromDaemon(message) || message.path() != groupPath || message.arguments().isEmpty())
        return;
    if (message.arguments().constFirst().toInt() != avahi::GroupCollision || !applied)
        return;
    pendingCollision = applied->name;
    Step();
}

// Another game on the network has the name: ask Avahi for its alternative
// ("Anna" becomes "Anna #2") and announce under that.
void GameAnnouncer::Collided(const QString& name)
{
    if (!wanted || ++collisions > MaxCollisions) {
        gaveUp = true;
        return;
    }
    busy = true;
    link.Call(this, QStringLiteral("/"), avahi::ServerInterface, QStringLiteral("GetAlternativeServiceName"), {name},
              Current([this, name](const QDBusMessage& reply) {
                  const QString alternative =
                      reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
                  if (reply.type() != QDBusMessage::ReplyMessage || alternative.isEmpty()) {
                      gaveUp = true;
                      return;
                  }
                  if (wanted && wanted->name == name)
                      wanted->name = alternative;
                  if (namesChanged)
                      namesChanged();
                  Step();
              }));
}
