// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AvahiLink;

// The window's announcement, kept in one entry group of the daemon. What the
// window wants is applied one call at a time, so that a withdrawal never
// overtakes the announcement it ends.
class GameAnnouncer : public QObject {
    Q_OBJECT
public:
    GameAnnouncer(const AvahiLink& link, QObject* parent)
        : QObject(parent)
        , link(link)
    {
    }
    ~GameAnnouncer() override;

    void announce(const QString& name, quint16 port);
    void rename(const QString& name);
    void withdraw();
    bool isAnnouncing() const { return wanted.has_value(); }
    // Whether the daemon's records of this window may carry `name`.
    bool mayBeOwnName(const QString& name) const;

    // The daemon came (try again) or went (everything it held is gone).
    void daemonCame();
    void daemonGone();

    std::function<void()> namesChanged;

private slots:
    void groupStateChanged(const QDBusMessage& message);

private:
    struct Service {
        QString name;
        quint16 port = 0;
        bool operator==(const Service&) const = default;
    };

    void step();
    void createGroup();
    void addService();
    void collided(const QString& name);
    // Runs `then` for the reply of a call made in the present daemon's time only.
    std::function<void(const QDBusMessage&)> current(std::function<void(const QDBusMessage&)> then);

    const AvahiLink& link;
    std::optional<Service> wanted;
    std::optional<Service> applied;
    QString groupPath;
    std::optional<QString> pendingCollision;  // the name that collided, while a call was under way
    bool busy = false;
    bool gaveUp = false;
    int collisions = 0;
    quint64 generation = 0;
};
