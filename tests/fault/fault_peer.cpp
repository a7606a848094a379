// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in partner for the fault tests, run as a process of its own so that
// a test can kill it with SIGKILL at any moment.
//
//   fault_peer listen PORT    waits for one connection on 127.0.0.1:PORT
//   fault_peer connect PORT   connects to 127.0.0.1:PORT
//
// It reports on standard output, one line each: "listening", "connected",
// "got HEX" for every read, "closed". It obeys lines on standard input:
// "send HEX" writes the bytes, "reset" closes the connection with a reset
// (SO_LINGER 0) and ends the process.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

void report(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class Peer : public QObject {
public:
    explicit Peer(QObject* parent)
        : QObject(parent)
        , input(STDIN_FILENO, QSocketNotifier::Read, this)
    {
        connect(&input, &QSocketNotifier::activated, this, &Peer::readCommands);
    }

    bool listen(quint16 port)
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            if (QTcpSocket* accepted = server.nextPendingConnection(); accepted && !socket) {
                adopt(accepted);
                report("connected");
            }
        });
        if (!server.listen(QHostAddress::LocalHost, port))
            return false;
        report("listening");
        return true;
    }

    void connectTo(quint16 port)
    {
        auto* outgoing = new QTcpSocket(this);
        adopt(outgoing);
        connect(outgoing, &QTcpSocket::connected, this, [] { report("connected"); });
        outgoing->connectToHost(QHostAddress::LocalHost, port);
    }

private:
    void adopt(QTcpSocket* connection)
    {
        socket = connection;
        connect(socket, &QTcpSocket::readyRead, this, [this] { report("got " + socket->readAll().toHex()); });
        connect(socket, &QTcpSocket::disconnected, this, [] { report("closed"); });
        connect(socket, &QTcpSocket::errorOccurred, this, [] { report("closed"); });
    }

    void readCommands()
    {
        char chunk[65536];
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        pending.append(chunk, count);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.first(end).trimmed();
            pending.remove(0, end + 1);
            run(line);
        }
    }

    void run(const QByteArray& line)
    {
        if (line.startsWith("send ") && socket) {
            socket->write(QByteArray::fromHex(line.sliced(5)));
            socket->flush();
        } else if (line == "reset" && socket) {
            const linger abortive{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            ::close(int(socket->socketDescriptor()));
            std::_Exit(0);
        }
    }

    QSocketNotifier input;
    QTcpServer server;
    QTcpSocket* socket = nullptr;
    QByteArray pending;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QByteArray mode = argv[1];
    const auto port = quint16(QByteArray(argv[2]).toUInt());
    Peer peer(&app);
    if (mode == "listen") {
        if (!peer.listen(port))
            return 1;
    } else if (mode == "connect") {
        peer.connectTo(port);
    } else {
        return 2;
    }
    return QCoreApplication::exec();
}
