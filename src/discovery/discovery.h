// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// A game that another copy announces on the local network, resolved.
struct FoundGame {
    QString key;      // which game it is, for matching only: never shown
    QString name;     // plain text, bounded
    QString host;     // plain text, bounded; shown only, never connected to
    QString address;  // the resolved address: IPv4, or IPv6 with its scope
};

// One window's part in finding partners on the local network through the
// system's Avahi daemon: it announces the window's game while the window
// listens, and browses for the games of others while the connect box is open.
// Everything is asynchronous and quiet: with no bus or no daemon nothing
// happens at all.
class Discovery : public QObject {
    Q_OBJECT
public:
    explicit Discovery(QObject* parent);
    ~Discovery() override;

    // Announces the game under `name` (or the name the daemon chooses when
    // another game has it) on `port`, replacing any earlier announcement.
    void announce(const QString& name, quint16 port);
    void withdraw();
    // A new name for the announcement, if there is one.
    void rename(const QString& name);

    // Games found on `port`, the one this program connects to.
    void startBrowsing(quint16 port);
    void stopBrowsing();
    // What browsing has found and resolved, without this window's own game.
    QList<FoundGame> games() const;

signals:
    void gamesChanged();

private:
    class Backend;
    std::unique_ptr<Backend> backend;
};

// The name a window announces: the player's name, else the machine's name,
// cut to what a DNS-SD instance name can hold.
QString instanceName(const QString& playerName);

// Text from the network made fit to show on one line: characters that print
// only, each run of blanks as one space, at most `maxLength` characters.
QString plainNetworkText(const QString& text, qsizetype maxLength);
