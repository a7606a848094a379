// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A partner on a plain blocking socket, so that a writing thread needs no
// event loop, and the window's side of the same connection as seen from the
// test: what it has received and not yet handled.

#include "net/game_socket.h"
#include "support/window_probe.h"
#include "window/main_window.h"

#include <QByteArray>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

// A blocking socket connected to `port` on the IPv4 loopback; -1 when no one
// takes the connection. `receiveBuffer`, when set, is its receive buffer in bytes.
inline int connectToLoopback(quint16 port, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes all of `bytes`, however many sends it takes; false when the socket fails.
inline bool sendAll(int fd, QByteArrayView bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t sent = ::send(fd, bytes.data() + done, std::size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += sent;
    }
    return true;
}

class RawPartner {
public:
    explicit RawPartner(quint16 port, int receiveBuffer = 0)
        : fd(connectToLoopback(port, receiveBuffer))
        , connectedOk(fd >= 0)
    {
    }
    ~RawPartner()
    {
        if (connectedOk)
            ::close(fd);
    }
    RawPartner(const RawPartner&) = delete;
    RawPartner& operator=(const RawPartner&) = delete;

    bool write(QByteArrayView bytes) const { return sendAll(fd, bytes); }

    // Everything that has arrived so far, without waiting.
    QByteArray readAvailable() const
    {
        QByteArray bytes;
        char chunk[65536];
        pollfd ready{fd, POLLIN, 0};
        while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
            const ssize_t count = ::recv(fd, chunk, sizeof chunk, 0);
            if (count <= 0)
                break;
            bytes.append(chunk, count);
        }
        return bytes;
    }

    // Reads what comes, waiting at most `waitMs` for the first of it; counts
    // the `wanted` bytes and keeps none.
    qint64 countArriving(char wanted, int waitMs) const
    {
        char chunk[65536];
        qint64 count = 0;
        pollfd ready{fd, POLLIN, 0};
        while (::poll(&ready, 1, waitMs) > 0 && (ready.revents & POLLIN)) {
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got <= 0)
                break;
            count += std::count(chunk, chunk + got, wanted);
            waitMs = 0;
        }
        return count;
    }

    // Runs the event loop until the host's HostHello has come, at most 5 s.
    bool waitForGreeting() const
    {
        QByteArray greeting;
        return QTest::qWaitFor([&] { return (greeting += readAvailable()).startsWith('1'); }, 5000);
    }

    const int fd;
    const bool connectedOk;
};

// What the window has received and not yet handled: in its sockets and in
// the kernel's receive queue.
inline qint64 bytesNotYetHandled(MainWindow& window)
{
    qint64 waiting = 0;
    for (QTcpSocket* socket : WindowProbe(window).sckUser()->findChildren<QTcpSocket*>()) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            continue;
        int queued = 0;
        ::ioctl(int(socket->socketDescriptor()), FIONREAD, &queued);
        waiting += socket->bytesAvailable() + queued;
    }
    return waiting;
}
