// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A network of the test's own with a system bus and an Avahi daemon in it:
// the process enters new network and mount namespaces (only lo, up; empty
// /run/dbus and /run/avahi-daemon), then starts dbus-daemon and avahi-daemon
// there as its children. Needs root; the caller skips when it cannot be had.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace avahitest {

// Call first thing in main, before any thread runs. Gives why it failed, or
// an empty text.
QString enterPrivateNetwork();

// The programs the daemons and the checks need; the first one missing, or empty.
QString missingProgram();

// One resolved entry as avahi-browse prints it.
struct BrowsedGame {
    QString name;
    QString host;
    QString address;
    quint16 port = 0;
};

// avahi-browse -rp, running all along: what it has resolved and not yet
// seen go. Follows the network as it changes, without the second that a
// fresh avahi-browse -t takes to say it has seen all.
class LiveBrowser {
public:
    LiveBrowser();
    ~LiveBrowser();
    // The games resolved now, after what avahi-browse has printed so far is
    // read; the event loop reads its output.
    QList<BrowsedGame> games();

private:
    QProcess process;
    std::map<QString, BrowsedGame> found;  // by interface, protocol and name
};

class Daemons {
public:
    ~Daemons();
    // Each waits until the daemon answers; false when it does not.
    bool startBus();
    bool startAvahi();
    void stopAvahi();
    void stopBus();
    bool avahiRunning() const;
    // The games a LiveBrowser sees while Avahi runs; none otherwise.
    QList<BrowsedGame> games();

private:
    std::unique_ptr<QProcess> bus;
    std::unique_ptr<QProcess> avahi;
    std::unique_ptr<LiveBrowser> browser;
};

// The _plintra._tcp games Avahi knows now (avahi-browse -rpt), while the
// event loop keeps running.
QList<BrowsedGame> browseGames();

// How many _plintra._tcp names Avahi sees now, resolved or not (avahi-browse -pt).
int browseNames();

// A service announced by avahi-publish for as long as the object lives.
class Publisher {
public:
    explicit Publisher(const QStringList& arguments);
    ~Publisher();

private:
    QProcess process;
};

// The machine's host name that Avahi announces the games on.
inline const QString AvahiHostName = QStringLiteral("plintra-test");

} // namespace avahitest
