// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/avahi_link.h"

#include <QDBusPendingCallWatcher>
#include <QObject>

// Wraps the messages to the Avahi service: call hands the reply to a callback, send drops it, and
// the signal pair attaches and detaches slots. Neither kind of call blocks.
void AvahiLink::call(QObject* owner, const QString& path, const QString& interface, const QString& method,
                     const QList<QVariant>& arguments, std::function<void(const QDBusMessage&)> done) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(avahi::Service, path, interface, method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    // The owner is both the watcher's parent and the context of the connection, so destroying it
    // also ends the wait and done is not run.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner, [watcher, done = std::move(done)] {
        // Deleted later because the watcher is still emitting the signal that runs this lambda,
        // and its reply is read on the next line.
        watcher->deleteLater();
        done(watcher->reply());
    });
}

void AvahiLink::send(const QString& path, const QString& interface, const QString& method) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(avahi::Service, path, interface, method);
    call.setAutoStartService(false);
    bus.send(call);
}

void AvahiLink::connectSignal(const QString& path, const QString& interface, const QString& name,
                              QObject* receiver, const char* slot) const
{
    // The sender is checked by the receiver (IsFromDaemon): naming the daemon
    // here would make Qt look its owner up, and wait for the answer.
    QDBusConnection(bus).connect(QString(), path, interface, name, receiver, slot);
}

void AvahiLink::disconnectSignal(const QString& path, const QString& interface, const QString& name,
                                 QObject* receiver, const char* slot) const
{
    // These arguments must match the ones given to connectSignal, the empty sender included, or Qt
    // finds no connection to remove.
    QDBusConnection(bus).disconnect(QString(), path, interface, name, receiver, slot);
}
