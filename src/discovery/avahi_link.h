// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QObject;

// Avahi's D-Bus interface, as much of it as the game uses.
namespace avahi {

inline const QString Service = QStringLiteral("org.freedesktop.Avahi");
inline const QString ServerInterface = QStringLiteral("org.freedesktop.Avahi.Server");
inline const QString Server2Interface = QStringLiteral("org.freedesktop.Avahi.Server2");
inline const QString EntryGroupInterface = QStringLiteral("org.freedesktop.Avahi.EntryGroup");
inline const QString ServiceBrowserInterface = QStringLiteral("org.freedesktop.Avahi.ServiceBrowser");
inline const QString CollisionError = QStringLiteral("org.freedesktop.Avahi.CollisionError");
inline const QString GameType = QStringLiteral("_plintra._tcp");

constexpr int AnyInterface = -1;
constexpr int AnyProtocol = -1;
constexpr int IPv4 = 0;
constexpr int IPv6 = 1;
constexpr int GroupCollision = 3;
constexpr uint ResultOurOwn = 16;

} // namespace avahi

// The window's own connection to the system bus and, through it, to the
// Avahi daemon once that is known to be there.
class AvahiLink {
public:
    explicit AvahiLink(QDBusConnection bus)
        : bus(std::move(bus))
    {
    }

    // Calls a method of the daemon without waiting for it; `done` gets the
    // reply or the error later, unless `owner` has gone by then. The daemon
    // is never started for the call.
    void call(QObject* owner, const QString& path, const QString& interface, const QString& method,
              const QList<QVariant>& arguments, std::function<void(const QDBusMessage&)> done) const;
    // Calls a method whose answer does not matter.
    void send(const QString& path, const QString& interface, const QString& method) const;
    // Routes a signal of one of the daemon's objects to `slot` of `receiver`.
    void connectSignal(const QString& path, const QString& interface, const QString& name, QObject* receiver,
                       const char* slot) const;
    void disconnectSignal(const QString& path, const QString& interface, const QString& name,
                          QObject* receiver, const char* slot) const;

    // Whether a message comes from the daemon that the link talks to.
    bool isFromDaemon(const QDBusMessage& message) const
    {
        return !daemon.isEmpty() && message.service() == daemon;
    }

    QDBusConnection bus;
    // The daemon's unique bus name, learnt from its first reply; empty while
    // no daemon is known.
    QString daemon;
};
