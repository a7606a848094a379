// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/game_socket.h"

#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <utility>

namespace {

// Far above what an honest game ever has unsent (a few short messages, a
// chat line of some kilobytes), and small enough that a partner who stops
// reading costs us little.
constexpr qint64 MaxUnsentBytes = 1024 * 1024;
// What is read from the network ahead of the game's handling of it; the
// partner's further bytes wait in the network buffers.
constexpr qint64 ReadAheadBytes = 1024 * 1024;

// Descriptors a socket must leave free. The window system needs some of its
// own as it draws (a shared-memory segment comes as one), and waits for ever
// when there is none.
constexpr int SpareDescriptors = 8;

bool descriptorsToSpare()
{
    std::array<int, SpareDescriptors> probes{};
    bool free = true;
    for (int& probe : probes) {
        probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        free = free && probe >= 0;
    }
    for (const int probe : probes)
        if (probe >= 0)
            ::close(probe);
    return free;
}

} // namespace

GameSocket::GameSocket(QObject* parent, PartnerPatience patience)
    : QObject(parent)
    , server(new QTcpServer(this))
    , patience(patience)
    , firstByteTimer(new QTimer(this))
    , connectTimer(new QTimer(this))
{
    connect(server, &QTcpServer::newConnection, this, &GameSocket::takePendingConnection);
    firstByteTimer->setSingleShot(true);
    firstByteTimer->setInterval(patience.firstByteWithin);
    connect(firstByteTimer, &QTimer::timeout, this, &GameSocket::failConnection);
    connectTimer->setSingleShot(true);
    connectTimer->setInterval(patience.connectWithin);
    connect(connectTimer, &QTimer::timeout, this, &GameSocket::failConnection);
}

GameSocket::~GameSocket()
{
    // Sockets that go down with us must not report it to a window that is
    // itself being destroyed.
    if (socket)
        socket->disconnect(this);
    if (request)
        request->disconnect(this);
}

void GameSocket::Close()
{
    ++generation;
    server->close();
    dropConnection();
}

void GameSocket::dropRequest()
{
    if (!request)
        return;
    request->abort();
    request->deleteLater();
    request = nullptr;
}

bool GameSocket::Listen(quint16 port)
{
    dropRequest();
    if (descriptorsToSpare() && server->listen(QHostAddress::Any, port))
        return true;
    server->close();  // a server that failed keeps its descriptor otherwise
    return false;
}

void GameSocket::takePendingConnection()
{
    // Only the first partner is announced; the others are refused.
    while (QTcpSocket* pending = server->nextPendingConnection()) {
        if (request || socket || !descriptorsToSpare()) {
            pending->abort();
            pending->deleteLater();
            continue;
        }
        request = pending;
    }
    if (request)
        raiseLater(&GameSocket::connectionRequest);
}

void GameSocket::Accept()
{
    server->close();
    if (!request)
        return;
    QTcpSocket* accepted = request;
    request = nullptr;
    dropConnection();
    adoptConnection(accepted);
    keepAlive();
    if (socket->bytesAvailable() == 0)
        firstByteTimer->start();
    reportIfAlreadyEnded();
}

// A partner that left while it waited to be accepted has said so to no one:
// its end is raised now, after whatever it sent.
void GameSocket::reportIfAlreadyEnded()
{
    if (ended || socket->state() == QAbstractSocket::ConnectedState)
        return;
    ended = true;
    firstByteTimer->stop();
    const auto why = socket->error();
    if (why == QAbstractSocket::RemoteHostClosedError || why == QAbstractSocket::UnknownSocketError)
        raiseEndLater(&GameSocket::closed);
    else
        raiseEndLater(&GameSocket::error);
}

void GameSocket::Connect(const QString& host, quint16 port)
{
    dropRequest();
    dropConnection();
    if (!descriptorsToSpare()) {
        raiseLater(&GameSocket::error);
        return;
    }
    auto* outgoing = new QTcpSocket(this);
    adoptConnection(outgoing);
    connect(outgoing, &QTcpSocket::connected, this, [this, outgoing] {
        if (outgoing != socket)
            return;
        connectTimer->stop();
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        keepAlive();
        // The host greets us at once; one that stays silent is let go.
        if (socket->bytesAvailable() == 0)
            firstByteTimer->start();
        raiseLater(&GameSocket::connected);
    });
    connecting = true;
    connectTimer->start();
    outgoing->connectToHost(host, port);
}

void GameSocket::adoptConnection(QTcpSocket* connection)
{
    ++generation;
    socket = connection;
    socket->setParent(this);
    ended = false;
    endOwed.reset();
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setReadBufferSize(ReadAheadBytes);
    connect(socket, &QTcpSocket::readyRead, this, [this, connection] {
        if (connection != socket)
            return;
        firstByteTimer->stop();
        emit dataArrival();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, connection] {
        if (connection == socket)
            onSocketError();
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
        if (connection == socket)
            onSocketDisconnected();
    });
    // Bytes that arrived before the socket was ours.
    if (socket->bytesAvailable() > 0)
        raiseDataLater();
}

void GameSocket::keepAlive()
{
    const int descriptor = int(socket->socketDescriptor());
    if (descriptor < 0)
        return;
    const int on = 1;
    const int idle = int(patience.keepAliveIdle.count());
    const int interval = int(patience.keepAliveInterval.count());
    const int probes = patience.keepAliveProbes;
    // Unacknowledged bytes of ours stop the probes; the same limit then holds for them.
    const unsigned userTimeout = unsigned(
        std::chrono::milliseconds(patience.keepAliveIdle + patience.keepAliveInterval * probes).count());
    ::setsockopt(descriptor, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
}

void GameSocket::dropConnection()
{
    if (!socket)
        return;
    ++generation;
    firstByteTimer->stop();
    connectTimer->stop();
    connecting = false;
    QTcpSocket* old = socket;
    socket = nullptr;
    old->disconnect(this);
    old->flush();  // what sends held back goes out as it would have at once
    old->abort();
    old->deleteLater();
}

void GameSocket::onSocketError()
{
    if (ended)
        return;
    ended = true;
    // The partner's orderly close comes as an error first; it is a close.
    if (socket->error() == QAbstractSocket::RemoteHostClosedError)
        raiseEndLater(&GameSocket::closed);
    else
        raiseEndLater(&GameSocket::error);
}

void GameSocket::onSocketDisconnected()
{
    if (ended)
        return;
    ended = true;
    raiseEndLater(&GameSocket::closed);
}

// A partner that will not read, that connected and never speaks, or a connect
// out that takes too long: the connection fails at once, whatever it still holds.
void GameSocket::failConnection()
{
    if (!socket || ended)
        return;
    ended = true;
    firstByteTimer->stop();
    connectTimer->stop();
    raiseLater(&GameSocket::error);
}

void GameSocket::raiseLater(void (GameSocket::*signal)())
{
    const quint64 raisedFor = generation;
    QMetaObject::invokeMethod(this, [this, signal, raisedFor] {
        if (raisedFor != generation)
            return;
        if (signal == &GameSocket::connected)
            connecting = false;
        emit(this->*signal)();
    }, Qt::QueuedConnection);
}

// The partner's last bytes are handled before its end is. While the window
// leaves some of them waiting (it reads a flood only as fast as its log shows
// it), the end is owed, and raised once a GetData() has taken the last byte.
void GameSocket::raiseEndLater(void (GameSocket::*signal)())
{
    const quint64 raisedFor = generation;
    QMetaObject::invokeMethod(this, [this, signal, raisedFor] {
        if (raisedFor != generation)
            return;
        if (bytesWaiting() > 0) {
            endOwed = OwedEnd{signal, raisedFor};
            raiseDataLater();
            return;
        }
        emit(this->*signal)();
    }, Qt::QueuedConnection);
}

void GameSocket::raiseDataLater()
{
    if (dataRaisedFor == generation)
        return;
    const quint64 raisedFor = generation;
    dataRaisedFor = raisedFor;
    QMetaObject::invokeMethod(this, [this, raisedFor] {
        if (dataRaisedFor == raisedFor)
            dataRaisedFor.reset();
        if (raisedFor == generation && bytesWaiting() > 0)
            emit dataArrival();
    }, Qt::QueuedConnection);
}

bool GameSocket::isConnected() const
{
    return socket && !ended && socket->state() == QAbstractSocket::ConnectedState;
}

bool GameSocket::isConnecting() const
{
    return socket && !ended && connecting;
}

bool GameSocket::isListening() const
{
    return server && server->isListening();
}

void GameSocket::SendData(const QByteArray& bytes)
{
    if (!socket || ended)
        return;
    if (socket->bytesToWrite() + bytes.size() > MaxUnsentBytes)
        socket->flush();
    if (socket->bytesToWrite() + bytes.size() > MaxUnsentBytes) {
        failConnection();
        return;
    }
    socket->write(bytes);
    if (sendHolds == 0)
        socket->flush();
    else if (!flushQueued) {
        // A nested event loop must not wait for the outermost release.
        flushQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            flushQueued = false;
            if (socket && !ended)
                socket->flush();
        }, Qt::QueuedConnection);
    }
}

void GameSocket::holdSends()
{
    ++sendHolds;
}

void GameSocket::releaseSends()
{
    if (--sendHolds == 0 && socket && !ended)
        socket->flush();
}

QByteArray GameSocket::GetData(qsizetype maxBytes)
{
    if (!socket)
        return {};
    QByteArray bytes = maxBytes < 0 ? socket->readAll() : socket->read(maxBytes);
    if (socket->bytesAvailable() > 0)
        raiseDataLater();
    else if (endOwed && endOwed->generation == generation)
        raiseEndLater(std::exchange(endOwed, std::nullopt)->signal);
    return bytes;
}

qint64 GameSocket::bytesWaiting() const
{
    return socket ? socket->bytesAvailable() : 0;
}

QByteArray GameSocket::PeekData(qsizetype maxBytes) const
{
    return socket ? socket->peek(maxBytes) : QByteArray();
}
