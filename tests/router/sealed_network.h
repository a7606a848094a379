// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The home, the router and the internet of the router tests, all inside
// namespaces of the test's own (router_network.sh): this process becomes the
// home machine; miniupnpd, or a NAT-PMP responder of the test's own, serves
// as its router; a friend connects from the internet side.

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace routertest {

// The router's outside address, public-looking so that miniupnpd serves it;
// it exists only in the sealed namespaces. The one of a shared connection.
inline const QString OutsideAddress = QStringLiteral("81.2.69.1");
inline const QString SharedOutsideAddress = QStringLiteral("100.64.5.1");
inline const QString HomeIpv6 = QStringLiteral("2a0e:7700:1::2");

// Enters new network and mount namespaces and makes the sealed network in
// them. Call first thing in main, before any thread runs. Gives why it
// failed, or an empty text.
QString enterSealedNetwork(const QString& scriptPath, const QString& folder);
QString missingProgram();

// Runs `command` (a shell command line) in the namespace `name` ("router",
// "internet", or empty for home) and gives its output; the event loop runs meanwhile.
QString runIn(const QString& name, const QString& command);

// Runs `work` on a thread that lives in the namespace `name`, the event loop
// running meanwhile, and gives its result.
int onThreadIn(const QString& name, const std::function<int()>& work);

// The friend on the internet side: connects to `address` (IPv4 or IPv6)
// and `port` within a few seconds and gives the first bytes the game sends;
// empty when it could not connect or nothing came.
QByteArray friendConnects(const QString& address, quint16 port);

// The router's forwards and pinholes as nftables holds them.
QString routerRules();

// miniupnpd on the router, for as long as it runs; its configuration with
// each of `changes` (a line's text and what takes its place) made.
class Miniupnpd {
public:
    using Changes = std::vector<std::pair<QByteArray, QByteArray>>;
    explicit Miniupnpd(const QString& folder, Changes changes = {});
    ~Miniupnpd();
    bool start();
    void stop();

private:
    QString folder;
    Changes changes;
    QProcess process;
};

// A NAT-PMP server of the test's own on the router's inside address: it
// tells `publicAddress` and grants every mapping `lease` seconds. It answers
// a deletion (lifetime 0) only `deletionDelay` after it came, and counts it then.
class NatPmpResponder {
public:
    NatPmpResponder(const QString& publicAddress, std::uint32_t lease,
                    std::chrono::milliseconds deletionDelay = std::chrono::milliseconds(0));
    ~NatPmpResponder();
    bool listening() const { return ready; }
    // When the mapping requests with a lifetime came, since the start.
    std::vector<std::chrono::milliseconds> mappingRequests();
    int deletions() const { return deleted; }

private:
    void serve(int fd);

    std::atomic_bool stopping{false};
    std::atomic_bool ready{false};
    std::atomic_int deleted{0};
    std::uint32_t publicAddress = 0;
    std::uint32_t lease = 0;
    std::chrono::milliseconds deletionDelay;
    std::mutex lock;
    std::vector<std::chrono::milliseconds> requests;
    std::chrono::steady_clock::time_point started;
    std::thread thread;
};

// Asks the router, by NAT-PMP from another home machine's address
// (192.168.77.3), to forward outside TCP `port` to that machine for
// `lifetime` seconds; the outside port granted, or 0.
quint16 neighbourMaps(quint16 port, std::uint32_t lifetime);

} // namespace routertest
