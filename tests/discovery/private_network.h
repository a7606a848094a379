#pragma once

// A network of the test's own with a system bus and an Avahi daemon in it:
// the process enters new network and mount namespaces (only lo, up; empty
// /run/dbus and /run/avahi-daemon), then starts dbus-daemon and avahi-daemon
// there as its children. Needs root; the caller skips when it cannot be had.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace avahitest {

// Call first thing in main, before any thread runs. Gives why it failed, or
// an empty text.
QString EnterPrivateNetwork();

// The programs the daemons and the checks need; the first one missing, or empty.
QString MissingProgram();

// One resolved entry as avahi-browse prints it.
struct BrowsedGame {
    QString name;
    QString host;
    QString address;
    quint16 port = 0;
};

class Daemons {
public:
    ~Daemons();
    // Each waits until the daemon answers; false when it does not.
    bool StartBus();
    bool StartAvahi();
    void StopAvahi();
    void StopBus();
    bool AvahiRunning() const;

private:
    std::unique_ptr<QProcess> bus;
    std::unique_ptr<QProcess> avahi;
};

// The _plintra._tcp games Avahi knows now (avahi-browse -rpt), while the
// event loop keeps running.
QList<BrowsedGame> BrowseGames();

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
