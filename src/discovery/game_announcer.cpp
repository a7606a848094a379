// SPDX-License-Identifier: GPL-3.0-or-later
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

// Keeps one entry group in the daemon in line with what the window wants. Requests are recorded in
// wanted; step compares that with applied and sends the next call, and the replies lead back to
// step until the two agree. A collision, whether an error from AddService or a later state of the
// group, goes to collided, which finds another name and lets step start over.
GameAnnouncer::~GameAnnouncer()
{
    // The daemon drops the group when the window's bus connection closes;
    // freeing it first ends the announcement even if that connection lives on.
    if (!groupPath.isEmpty())
        link.send(groupPath, avahi::EntryGroupInterface, QStringLiteral("Free"));
}

void GameAnnouncer::announce(const QString& name, quint16 port)
{
    const Service service{name, port};
    // Repeating the current request changes nothing: the collision count runs on, and an
    // announcement that was given up stays so.
    if (wanted && wanted->port == port && wanted->name == name)
        return;
    wanted = service;
    collisions = 0;
    gaveUp = false;
    step();
}

void GameAnnouncer::rename(const QString& name)
{
    if (wanted)
        announce(name, wanted->port);
}

void GameAnnouncer::withdraw()
{
    wanted.reset();
    step();
}

bool GameAnnouncer::mayBeOwnName(const QString& name) const
{
    // Both names count, because during a change the old one may still be announced while the new
    // one is already wanted.
    return (wanted && wanted->name == name) || (applied && applied->name == name);
}

void GameAnnouncer::daemonCame()
{
    gaveUp = false;
    step();
}

void GameAnnouncer::daemonGone()
{
    // Replies still on their way from the old daemon now carry an outdated number and are dropped
    // by current. None of them will clear busy, so that is done here.
    ++generation;
    groupPath.clear();
    pendingCollision.reset();
    applied.reset();
    busy = false;
    if (namesChanged)
        namesChanged();
}

// Wraps a reply handler so that it runs only while the daemon it was sent to is still the current
// one. The generation is copied when the call is made and compared when the reply comes.
std::function<void(const QDBusMessage&)> GameAnnouncer::current(std::function<void(const QDBusMessage&)> then)
{
    return [this, then = std::move(then), generation = generation](const QDBusMessage& reply) {
        if (generation != this->generation)
            return;
        busy = false;
        then(reply);
    };
}

// Sends at most one call at a time. A request made while busy only changes wanted, and is picked
// up when the pending reply calls step again.
void GameAnnouncer::step()
{
    if (busy || gaveUp || link.daemon.isEmpty())
        return;
    // Handled before the comparison below: after a collision applied and wanted are often equal,
    // and step would return without renaming.
    if (pendingCollision) {
        const QString name = *std::exchange(pendingCollision, std::nullopt);
        collided(name);
        return;
    }
    if (applied == wanted)
        return;
    // Without a group nothing is announced, so one is created only when there is something to
    // announce.
    if (groupPath.isEmpty()) {
        if (wanted)
            createGroup();
        return;
    }
    busy = true;
    // An existing entry is changed in two rounds. For a move from port 5000 to 6000, the reply to
    // Reset empties applied, and the next step finds only wanted set and adds the new entry. After
    // a withdrawal both are empty, and that step stops.
    if (applied) {
        link.call(this, groupPath, avahi::EntryGroupInterface, QStringLiteral("Reset"), {},
                  current([this](const QDBusMessage&) {
                      applied.reset();
                      if (namesChanged)
                          namesChanged();
                      step();
                  }));
        return;
    }
    addService();
}

void GameAnnouncer::createGroup()
{
    busy = true;
    link.call(this, QStringLiteral("/"), avahi::ServerInterface, QStringLiteral("EntryGroupNew"), {},
              current([this](const QDBusMessage& reply) {
                  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
                      || !link.isFromDaemon(reply)) {
                      // Giving up keeps step from repeating a call that fails. A different request
                      // or a daemon that comes back clears it.
                      gaveUp = true;
                      return;
                  }
                  groupPath = reply.arguments().constFirst().value<QDBusObjectPath>().path();
                  if (groupPath.isEmpty()) {
                      gaveUp = true;
                      return;
                  }
                  // Connected before anything is added to the group, so that a collision reported
                  // after Commit is not missed.
                  link.connectSignal(groupPath, avahi::EntryGroupInterface, QStringLiteral("StateChanged"), this,
                                     SLOT(groupStateChanged(QDBusMessage)));
                  step();
              }));
}

void GameAnnouncer::addService()
{
    // step comes here only with wanted set, as applied is empty and the two differ. The copy
    // follows the entry through both replies, because wanted may change meanwhile and applied must
    // hold what was really sent.
    const Service service = *wanted;
    QDBusArgument noText;  // an empty array of byte arrays, type "aay"
    noText.beginArray(QMetaType::fromType<QByteArray>());
    noText.endArray();
    const QList<QVariant> arguments{avahi::AnyInterface, avahi::AnyProtocol, 0u, service.name, avahi::GameType,
                                    QString(), QString(), QVariant::fromValue(service.port),
                                    QVariant::fromValue(noText)};
    link.call(this, groupPath, avahi::EntryGroupInterface, QStringLiteral("AddService"), arguments,
              current([this, service](const QDBusMessage& reply) {
                  if (reply.type() == QDBusMessage::ErrorMessage) {
                      if (reply.errorName() == avahi::CollisionError)
                          collided(service.name);
                      else
                          gaveUp = true;
                      return;
                  }
                  // current has just released busy. It is taken again so that no other step can
                  // get in between AddService and Commit.
                  busy = true;
                  link.call(this, groupPath, avahi::EntryGroupInterface, QStringLiteral("Commit"), {},
                            current([this, service](const QDBusMessage& reply) {
                                // Set even if Commit fails: the group has taken the entry by then,
                                // so a later change has to go through Reset.
                                applied = service;
                                if (reply.type() == QDBusMessage::ErrorMessage)
                                    gaveUp = true;
                                if (namesChanged)
                                    namesChanged();
                                step();
                            }));
              }));
}

void GameAnnouncer::groupStateChanged(const QDBusMessage& message)
{
    if (!link.isFromDaemon(message) || message.path() != groupPath || message.arguments().isEmpty())
        return;
    if (message.arguments().constFirst().toInt() != avahi::GroupCollision || !applied)
        return;
    // Only noted here, since another call may be under way; step takes it up once that has been
    // answered.
    pendingCollision = applied->name;
    step();
}

// Another game on the network has the name: ask Avahi for its alternative
// ("Anna" becomes "Anna #2") and announce under that.
void GameAnnouncer::collided(const QString& name)
{
    // Collisions 1 to 16 each ask for another name; the seventeenth for the same request ends the
    // attempts.
    if (!wanted || ++collisions > MaxCollisions) {
        gaveUp = true;
        return;
    }
    busy = true;
    link.call(this, QStringLiteral("/"), avahi::ServerInterface, QStringLiteral("GetAlternativeServiceName"), {name},
              current([this, name](const QDBusMessage& reply) {
                  const QString alternative =
                      reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
                  if (reply.type() != QDBusMessage::ReplyMessage || alternative.isEmpty()) {
                      gaveUp = true;
                      return;
                  }
                  // If the window has asked for a different name while this reply was on its way,
                  // that name stands and the alternative is dropped.
                  if (wanted && wanted->name == name)
                      wanted->name = alternative;
                  if (namesChanged)
                      namesChanged();
                  step();
              }));
}
