#include "net/game_socket.h"

#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>

GameSocket::GameSocket(QObject* parent)
    : QObject(parent)
    , server(new QTcpServer(this))
{
    connect(server, &QTcpServer::newConnection, this, &GameSocket::takePendingConnection);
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
    return server->listen(QHostAddress::Any, port);
}

void GameSocket::takePendingConnection()
{
    // Only the first partner is announced; the others are refused.
    while (QTcpSocket* pending = server->nextPendingConnection()) {
        if (request || socket) {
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
}

void GameSocket::Connect(const QString& host, quint16 port)
{
    dropRequest();
    dropConnection();
    auto* outgoing = new QTcpSocket(this);
    adoptConnection(outgoing);
    connect(outgoing, &QTcpSocket::connected, this, [this, outgoing] {
        if (outgoing != socket)
            return;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        raiseLater(&GameSocket::connected);
    });
    outgoing->connectToHost(host, port);
}

void GameSocket::adoptConnection(QTcpSocket* connection)
{
    ++generation;
    socket = connection;
    socket->setParent(this);
    ended = false;
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, [this, connection] {
        if (connection == socket)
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
        QMetaObject::invokeMethod(this, [this, connection] {
            if (connection == socket && socket->bytesAvailable() > 0)
                emit dataArrival();
        }, Qt::QueuedConnection);
}

void GameSocket::dropConnection()
{
    if (!socket)
        return;
    ++generation;
    QTcpSocket* old = socket;
    socket = nullptr;
    old->disconnect(this);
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
        raiseLater(&GameSocket::closed);
    else
        raiseLater(&GameSocket::error);
}

void GameSocket::onSocketDisconnected()
{
    if (ended)
        return;
    ended = true;
    raiseLater(&GameSocket::closed);
}

void GameSocket::raiseLater(void (GameSocket::*signal)())
{
    const quint64 raisedFor = generation;
    QMetaObject::invokeMethod(this, [this, signal, raisedFor] {
        if (raisedFor == generation)
            emit(this->*signal)();
    }, Qt::QueuedConnection);
}

bool GameSocket::isConnected() const
{
    return socket && !ended && socket->state() == QAbstractSocket::ConnectedState;
}

void GameSocket::SendData(const QByteArray& bytes)
{
    if (!socket)
        return;
    socket->write(bytes);
    socket->flush();
}

QByteArray GameSocket::GetData()
{
    return socket ? socket->readAll() : QByteArray();
}
