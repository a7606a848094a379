// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "discovery/discovery.h"

#include <QDBusMessage>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <tuple>

class AvahiLink;

// The games of type _plintra._tcp that the daemon sees, each resolved to an
// address. One game seen on several interfaces or over IPv4 and IPv6 is one
// entry; its address is an IPv4 one where any resolves.
class GameBrowser : public QObject {
    Q_OBJECT
public:
    GameBrowser(const AvahiLink& link, QObject* parent)
        : QObject(parent)
        , link(link)
    {
    }
    ~GameBrowser() override;

    void start(quint16 port);
    void stop();
    // Resolved games; `isOwn` tells which names may be this window's own.
    QList<FoundGame> games(const std::function<bool(const QString& name)>& isOwn) const;

    void daemonCame();
    void daemonGone();

    std::function<void()> changed;

private slots:
    void itemNew(const QDBusMessage& message);
    void itemRemove(const QDBusMessage& message);

private:
    // One sighting: interface, protocol, instance name, domain.
    using Key = std::tuple<int, int, QString, QString>;
    struct Sighting {
        bool ourOwn = false;
        QHostAddress ipv4;
        QHostAddress ipv6;
        QString host;
        quint64 id = 0;
    };

    void step();
    void resolve(const Key& key, quint64 id, int addressProtocol);
    void resolved(const Key& key, quint64 id, const QDBusMessage& reply);
    void forget();
    void connectSignals(bool on);
    static std::optional<Key> keyOf(const QDBusMessage& message);

    const AvahiLink& link;
    bool wanted = false;
    bool busy = false;
    quint16 port = 0;
    QString browserPath;
    std::map<Key, Sighting> sightings;
    quint64 nextId = 1;
    quint64 generation = 0;
};
