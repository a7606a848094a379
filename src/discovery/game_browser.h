// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "discovery/discovery.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

class AvahiLink;

// The games of type _plintra._tcp that the daemon sees, each resolved to an
// address. One game seen on several interfaces or over IPv4 and IPv6 is one
// entry; its address is an IPv4 one where any resolves.
//
// Anyone on the network may announce names that never resolve, so only
// resolved games count toward the limit of games followed; the others wait
// in a bounded queue, are resolved a few at a time, and are tried again
// after a failure, a bounded number of times, later each time.
class GameBrowser : public QObject {
    Q_OBJECT
public:
    GameBrowser(const AvahiLink& link, QObject* parent);
    ~GameBrowser() override;

    void start(quint16 port);
    void stop();
    // Resolved games in the order they were first seen; `isOwn` tells which
    // names may be this window's own.
    QList<FoundGame> games(const std::function<bool(const QString& name)>& isOwn) const;

    void daemonCame();
    void daemonGone();

    std::function<void()> changed;

private slots:
    void itemNew(const QDBusMessage& message);
    void itemRemove(const QDBusMessage& message);

private:
    // A game: instance name and domain (the type is always the game's).
    using Key = std::pair<QString, QString>;
    enum class Stage { Waiting, Resolving, Resolved, GivenUp };
    struct Service {
        std::set<std::pair<int, int>> seenOn;  // interface, protocol
        Stage stage = Stage::Waiting;
        int failures = 0;
        qint64 dueMs = 0;   // when it may be resolved (again)
        quint64 order = 0;  // when it was first seen
        int callsLeft = 0;  // of the attempt under way
        bool ourOwn = false;
        QHostAddress ipv4;
        QHostAddress ipv6;
        QString host;
    };

    void step();
    void pump();
    void resolve(const Key& key, Service& service);
    void resolved(const Key& key, quint64 order, const QDBusMessage& reply);
    void attemptEnded(Service& service);
    bool makeRoom();
    void forget();
    void connectSignals(bool on);
    static std::optional<std::pair<Key, std::pair<int, int>>> sightingOf(const QDBusMessage& message);

    const AvahiLink& link;
    bool wanted = false;
    bool busy = false;
    quint16 port = 0;
    QString browserPath;
    std::map<Key, Service> services;
    quint64 nextOrder = 1;
    quint64 generation = 0;
    int callsInFlight = 0;
    QElapsedTimer clock;
    QTimer retryTimer;
};
