// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/partner_patience.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QTcpServer;
class QTcpSocket;
class QTimer;

// The one game connection of a window, in one of three roles at a time:
// listener, outgoing connection or accepted connection. Its calls in mixed
// case (Close, Listen, Accept, Connect, SendData, GetData, PeekData) are the
// socket control's own, which the window's handlers are written against.
//
// It behaves the way the game's handlers expect, which is not quite how Qt's
// sockets do: a local Close() raises no event of its own; the partner closing
// is one closed() and never error(); connected(), closed() and error() always
// arrive from the event loop, never from inside one of this class's calls;
// SendData() puts the bytes on the wire at once, unless sends are held.
//
// A partner cannot make it hold without end what it sends or what we send
// it: bytes are read from the network only as fast as GetData() takes them,
// and a connection whose partner stops reading while our unsent bytes grow
// past a bound fails with error(). A read that leaves bytes behind raises
// dataArrival() again from the event loop, and the end of the connection is
// raised only once every byte received has been taken: after the GetData()
// that took the last of them, however long the window leaves them waiting.
//
// Nor can a partner make it wait without end: a connect out that has not got
// through within the patience's bound, and a partner (accepted or connected
// to) that says nothing for its first-byte limit, fail with error().
class GameSocket : public QObject {
    Q_OBJECT
public:
    explicit GameSocket(QObject* parent, PartnerPatience patience = {});
    ~GameSocket() override;

    // Stops listening, cancels a connect under way or ends the connection. A
    // partner announced by connectionRequest() can still be accepted after it.
    void Close();
    // Listens on every local address, IPv4 and IPv6. False when it cannot.
    bool Listen(quint16 port);
    // Takes the connection that connectionRequest() announced; listening ends.
    void Accept();
    // Connects out to a host name, an IPv4 or an IPv6 address.
    void Connect(const QString& host, quint16 port);
    bool isConnected() const;
    // A connect out under way: the name lookup, the connection itself, or
    // its connected() not yet raised.
    bool isConnecting() const;
    bool isListening() const;
    void SendData(const QByteArray& bytes);
    // Between the two, SendData() gathers its bytes and puts them on the wire
    // together at releaseSends() (or from the event loop, should a nested one
    // run first): the answers to a slice of a storm go out in one write, not
    // in a segment each. Pairs nest.
    void holdSends();
    void releaseSends();
    // Everything received and not yet taken, or at most `maxBytes` of it.
    QByteArray GetData(qsizetype maxBytes = -1);
    qint64 bytesWaiting() const;
    // The next bytes GetData() would give, without taking them.
    QByteArray PeekData(qsizetype maxBytes) const;

signals:
    void connectionRequest();
    void connected();
    void dataArrival();
    void closed();
    void error();

private:
    void adoptConnection(QTcpSocket* socket);
    void dropConnection();
    void dropRequest();
    void takePendingConnection();
    void onSocketError();
    void onSocketDisconnected();
    void raiseLater(void (GameSocket::*signal)());
    void raiseEndLater(void (GameSocket::*signal)());
    void raiseDataLater();
    void failConnection();
    void keepAlive();
    void reportIfAlreadyEnded();

    QTcpServer* server = nullptr;
    QTcpSocket* socket = nullptr;
    QTcpSocket* request = nullptr;
    // Counts the connections; an event raised for an earlier one is dropped.
    quint64 generation = 0;
    bool ended = false;
    std::optional<quint64> dataRaisedFor;  // a dataArrival() already on its way
    // The end of a connection whose last bytes the window has not yet taken.
    struct OwedEnd {
        void (GameSocket::*signal)();
        quint64 generation;
    };
    std::optional<OwedEnd> endOwed;
    PartnerPatience patience;
    QTimer* firstByteTimer = nullptr;
    QTimer* connectTimer = nullptr;
    bool connecting = false;
    int sendHolds = 0;
    bool flushQueued = false;
};
