// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/discovery.h"

#include "discovery/avahi_link.h"
#include "discovery/game_announcer.h"
#include "discovery/game_browser.h"

#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QTimer>

// Ties one window's Discovery to the system bus and follows the Avahi daemon as it comes and goes.
// The constructor queues connectToBus, which watches the service name for a new owner and asks
// once who owns it now; both answers end in setDaemon. That keeps the daemon's unique name in the
// shared link and tells the announcer and the browser, which the public methods forward to.
class Discovery::Backend {
public:
    explicit Backend(Discovery& owner)
        : owner(owner)
        , connectionName(QStringLiteral("plintra-discovery-%1").arg(quintptr(&owner), 0, 16))
        , announcer(new GameAnnouncer(link, &owner))
        , browser(new GameBrowser(link, &owner))
    {
        // A change of this window's own name alters which found games are filtered out, so it
        // counts as a change of the list too.
        announcer->namesChanged = [this] { emit this->owner.gamesChanged(); };
        browser->changed = [this] { emit this->owner.gamesChanged(); };
        // The window is on the screen before the bus is asked for anything.
        QTimer::singleShot(0, &owner, [this] { connectToBus(); });
    }
    ~Backend()
    {
        // These are children of the owner, but ~QObject would delete them only after this object
        // and its link are gone. The announcer's destructor still sends through the link, so they
        // go first.
        delete announcer;
        delete browser;
        delete watcher;
        // The daemon forgets everything of a connection that closes.
        link.bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(connectionName);
    }

    Discovery& owner;
    const QString connectionName;
    // Declared before the announcer and the browser: members are initialised in declaration order,
    // and both are handed this link.
    AvahiLink link{QDBusConnection(QString())};
    GameAnnouncer* announcer;
    GameBrowser* browser;
    QDBusServiceWatcher* watcher = nullptr;

private:
    void connectToBus()
    {
        link.bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, connectionName);
        if (!link.bus.isConnected())
            return;
        // The watch is set up before the question below is sent, so a daemon that appears between
        // the two is still noticed.
        watcher = new QDBusServiceWatcher(avahi::Service, link.bus, QDBusServiceWatcher::WatchForOwnerChange, &owner);
        QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, &owner,
                         [this](const QString&, const QString&, const QString& newOwner) { setDaemon(newOwner); });
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("GetNameOwner"));
        ask.setArguments({avahi::Service});
        auto* reply = new QDBusPendingCallWatcher(link.bus.asyncCall(ask), &owner);
        QObject::connect(reply, &QDBusPendingCallWatcher::finished, &owner, [this, reply] {
            reply->deleteLater();
            const QDBusMessage answer = reply->reply();
            // If the watcher has already reported an owner, that one stands and this reply is
            // ignored. An error reply leaves the daemon unknown until the watcher reports one.
            if (link.daemon.isEmpty() && answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty())
                setDaemon(answer.arguments().constFirst().toString());
        });
    }

    void setDaemon(const QString& daemon)
    {
        if (daemon == link.daemon)
            return;
        // A daemon that is replaced directly by another passes through both halves: state tied to
        // the old one is dropped before work starts with the new. The name is stored before
        // daemonCame, since the announcer does nothing while it is empty.
        if (!link.daemon.isEmpty()) {
            link.daemon.clear();
            announcer->daemonGone();
            browser->daemonGone();
        }
        link.daemon = daemon;
        if (!daemon.isEmpty()) {
            announcer->daemonCame();
            browser->daemonCame();
        }
    }
};

Discovery::Discovery(QObject* parent)
    : QObject(parent)
    , backend(std::make_unique<Backend>(*this))
{
}

Discovery::~Discovery() = default;

void Discovery::announce(const QString& name, quint16 port)
{
    backend->announcer->announce(name, port);
}

void Discovery::withdraw()
{
    backend->announcer->withdraw();
}

void Discovery::rename(const QString& name)
{
    backend->announcer->rename(name);
}

void Discovery::startBrowsing(quint16 port)
{
    backend->browser->start(port);
}

void Discovery::stopBrowsing()
{
    backend->browser->stop();
}

QList<FoundGame> Discovery::games() const
{
    return backend->browser->games([this](const QString& name) { return backend->announcer->mayBeOwnName(name); });
}
