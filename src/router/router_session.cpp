// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/router_session.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QUrl>

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>
#include <natpmp.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t AskedLease = 3600;
// NAT-PMP sends at 0, 250 and 750 ms; an answer after 1.75 s is given up.
constexpr auto NatPmpBound = 1750ms;
constexpr auto NatPmpGiveBackBound = 1000ms;
constexpr auto UpnpGiveBackBound = 1000ms;
// How long UPnP's discovery listens for answers to its search.
constexpr int UpnpDiscoveryMs = 700;
// The outside ports tried after the game's own is taken, when the router
// cannot choose one itself.
constexpr int FurtherPorts = 10;

constexpr int UpnpConflict = 718;
constexpr int UpnpOnlyPermanentLeases = 725;

QString natPmpReason(int code)
{
    switch (code) {
    case NATPMP_ERR_UNSUPPORTEDVERSION: return QStringLiteral("NAT-PMP 1: version som inte stöds");
    case NATPMP_ERR_NOTAUTHORIZED: return QStringLiteral("NAT-PMP 2: inte tillåtet");
    case NATPMP_ERR_NETWORKFAILURE: return QStringLiteral("NAT-PMP 3: inget nät utåt");
    case NATPMP_ERR_OUTOFRESOURCES: return QStringLiteral("NAT-PMP 4: inga lediga portar");
    case NATPMP_ERR_UNSUPPORTEDOPCODE: return QStringLiteral("NAT-PMP 5: begäran stöds inte");
    default: return QStringLiteral("NAT-PMP %1").arg(code);
    }
}

QString upnpReason(int code)
{
    const char* text = strupnperror(code);
    return text ? QStringLiteral("UPnP %1: %2").arg(code).arg(QString::fromLatin1(text))
                : QStringLiteral("UPnP %1").arg(code);
}

// One NAT-PMP exchange, within `bound`: the answer, or the error (TRYAGAIN
// when nothing came).
struct NatPmpAnswer {
    int error = NATPMP_TRYAGAIN;
    natpmpresp_t response{};
};

NatPmpAnswer awaitNatPmp(natpmp_t& natpmp, Clock::duration bound)
{
    NatPmpAnswer answer;
    const Clock::time_point deadline = Clock::now() + bound;
    for (;;) {
        answer.error = readnatpmpresponseorretry(&natpmp, &answer.response);
        if (answer.error != NATPMP_TRYAGAIN)
            return answer;
        const auto left = deadline - Clock::now();
        if (left <= 0s)
            return answer;
        timeval wait{};
        getnatpmprequesttimeout(&natpmp, &wait);
        const auto retry = std::chrono::seconds(wait.tv_sec) + std::chrono::microseconds(wait.tv_usec);
        const auto sleep = std::chrono::duration_cast<std::chrono::microseconds>(std::min<Clock::duration>(left, retry));
        wait.tv_sec = sleep.count() / 1000000;
        wait.tv_usec = sleep.count() % 1000000;
        fd_set read;
        FD_ZERO(&read);
        FD_SET(natpmp.s, &read);
        ::select(natpmp.s + 1, &read, nullptr, nullptr, &wait);
    }
}

// Whether the router's HTTP server at `url` takes a connection within
// `bound`. miniupnpc's own calls wait several seconds on a router that has
// gone; giving the port back asks this first.
bool answers(const char* url, Clock::duration bound)
{
    if (!url)
        return false;
    const QUrl parsed(QString::fromLatin1(url));
    if (!parsed.isValid())
        return false;
    QHostAddress host;
    if (!host.setAddress(parsed.host()))
        return false;
    const quint16 port = quint16(parsed.port(80));
    sockaddr_storage to{};
    socklen_t length = 0;
    if (host.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&to);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        v4->sin_addr.s_addr = htonl(host.toIPv4Address());
        length = sizeof *v4;
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&to);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = host.toIPv6Address();
        std::memcpy(&v6->sin6_addr, &bytes, sizeof bytes);
        v6->sin6_scope_id = host.scopeId().toUInt();
        length = sizeof *v6;
    }
    const int fd = ::socket(to.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&to), length) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd wait{fd, POLLOUT, 0};
        int error = 0;
        socklen_t errorLength = sizeof error;
        connected = ::poll(&wait, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(bound).count())) == 1
                    && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 && error == 0;
    }
    ::close(fd);
    return connected;
}

// This machine's global IPv6 address that is not a temporary one, or empty.
QString globalIpv6()
{
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!interface.flags().testFlag(QNetworkInterface::IsUp) || interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv6Protocol && ip.isGlobal() && !ip.isUniqueLocalUnicast()
                && !entry.isTemporary())
                return ip.toString();
        }
    }
    return {};
}

// A gateway found by UPnP's discovery, over IPv4 or IPv6. In secure mode a
// router takes a request only for the address it comes from, so a pinhole
// for this machine's IPv6 address is asked for over IPv6.
struct Igd {
    bool ready = false;  // urls and data filled in
    int found = 0;       // 1: an IGD, 2: an IGD not connected, 0: none
    UPNPUrls urls{};
    IGDdatas data{};
    char lanAddress[64] = {};

    Igd() = default;
    Igd(const Igd&) = delete;
    Igd& operator=(const Igd&) = delete;
    ~Igd()
    {
        if (ready)
            FreeUPNPUrls(&urls);
    }

    int find(bool ipv6)
    {
        if (ready)
            return found;
        int error = 0;
        // One search, for the first version of the gateway, which a router of
        // the second answers as well: each further type searched would wait as long again.
        const char* const types[] = {"urn:schemas-upnp-org:device:InternetGatewayDevice:1", nullptr};
        UPNPDev* devices = upnpDiscoverDevices(types, UpnpDiscoveryMs, nullptr, nullptr, UPNP_LOCAL_PORT_ANY,
                                               ipv6 ? 1 : 0, 2, &error, 0);
        if (!devices)
            return 0;
#if MINIUPNPC_API_VERSION >= 18
        char wanAddress[64] = {};
        found = UPNP_GetValidIGD(devices, &urls, &data, lanAddress, sizeof lanAddress, wanAddress, sizeof wanAddress);
#else
        found = UPNP_GetValidIGD(devices, &urls, &data, lanAddress, sizeof lanAddress);
#endif
        freeUPNPDevlist(devices);
        ready = found != 0;
        // Anything else is a device that is no gateway.
        if (found != 1 && found != 2)
            found = 0;
        return found;
    }
};

} // namespace

struct RouterSession::State {
    enum class Via { None, NatPmp, Upnp };
    Via via = Via::None;
    quint16 port = 0;          // the port this window listens on
    quint16 outsidePort = 0;
    std::uint32_t granted = 0;
    bool natPmpReady = false;
    natpmp_t natpmp{};
    Igd igd;   // over IPv4, for the forward
    Igd igd6;  // over IPv6, for the pinhole
    UPNPUrls& urls = igd.urls;
    IGDdatas& data = igd.data;
    char* lanAddress = igd.lanAddress;
    char outsideAddress[64] = {};
    QString ipv6;
    QString pinholeId;

    ~State()
    {
        if (natPmpReady)
            closenatpmp(&natpmp);
    }

    bool startNatPmp()
    {
        if (!natPmpReady)
            natPmpReady = initnatpmp(&natpmp, 0, 0) == 0;
        return natPmpReady;
    }

    NatPmpAnswer natPmpMapping(quint16 outside, std::uint32_t lifetime, Clock::duration bound)
    {
        if (sendnewportmappingrequest(&natpmp, NATPMP_PROTOCOL_TCP, port, outside, lifetime) < 0)
            return {NATPMP_ERR_SENDERR, {}};
        return awaitNatPmp(natpmp, bound);
    }

    int upnpAdd(quint16 outside, std::uint32_t lease)
    {
        const QByteArray outsideText = QByteArray::number(outside);
        const QByteArray insideText = QByteArray::number(port);
        const QByteArray leaseText = QByteArray::number(lease);
        return UPNP_AddPortMapping(urls.controlURL, data.first.servicetype, outsideText.constData(),
                                   insideText.constData(), lanAddress, "Plintra", "TCP", nullptr,
                                   leaseText.constData());
    }

    // The lease the router says is left on the forward, or `asked`.
    std::uint32_t upnpLeaseLeft(std::uint32_t asked)
    {
        char client[64] = {}, clientPort[8] = {}, description[80] = {}, enabled[4] = {}, duration[16] = {};
        const QByteArray outsideText = QByteArray::number(outsidePort);
        const int result = UPNP_GetSpecificPortMappingEntry(urls.controlURL, data.first.servicetype,
                                                            outsideText.constData(), "TCP", nullptr, client, clientPort,
                                                            description, enabled, duration);
        if (result != UPNPCOMMAND_SUCCESS)
            return asked;
        const std::uint32_t left = std::uint32_t(std::strtoul(duration, nullptr, 10));
        return left > 0 && left <= asked ? left : asked;
    }

    RouterResult openUpnp(const std::atomic_bool& cancelled)
    {
        const int found = igd.find(false);
        if (found == 0)
            return {RouterOutcome::NoRouter, {}};
        if (found == 2)
            return {RouterOutcome::SharedAddress, {}};
        if (cancelled)
            return {RouterOutcome::NoRouter, {}};
        if (UPNP_GetExternalIPAddress(urls.controlURL, data.first.servicetype, outsideAddress) != UPNPCOMMAND_SUCCESS
            || !isPublicOutsideAddress(QString::fromLatin1(outsideAddress)))
            return {RouterOutcome::SharedAddress, QString::fromLatin1(outsideAddress)};
        std::uint32_t lease = AskedLease;
        int result = upnpAdd(port, lease);
        if (result == UpnpOnlyPermanentLeases) {
            lease = 0;
            result = upnpAdd(port, lease);
        }
        outsidePort = port;
        if (result == UpnpConflict) {
            result = addAnyPort(lease);
            for (int step = 1; result == UpnpConflict && step <= FurtherPorts && !cancelled; ++step) {
                outsidePort = quint16(port + step);
                result = upnpAdd(outsidePort, lease);
            }
        }
        if (result != UPNPCOMMAND_SUCCESS)
            return {RouterOutcome::Refused, upnpReason(result)};
        via = Via::Upnp;
        granted = lease == 0 ? 0 : upnpLeaseLeft(lease);
        return opened();
    }

    // IGDv2's AddAnyPortMapping: the router chooses the outside port.
    int addAnyPort(std::uint32_t lease)
    {
        char reserved[8] = {};
        const QByteArray insideText = QByteArray::number(port);
        const QByteArray leaseText = QByteArray::number(lease);
        const int result = UPNP_AddAnyPortMapping(urls.controlURL, data.first.servicetype, insideText.constData(),
                                                  insideText.constData(), lanAddress, "Plintra", "TCP", nullptr,
                                                  leaseText.constData(), reserved);
        if (result == UPNPCOMMAND_SUCCESS) {
            outsidePort = quint16(std::strtoul(reserved, nullptr, 10));
            return outsidePort != 0 ? UPNPCOMMAND_SUCCESS : UpnpConflict;
        }
        // An IGDv1 knows no such action: the caller tries ports itself.
        return UpnpConflict;
    }

    RouterResult openNatPmp(const std::atomic_bool& cancelled, bool& answered)
    {
        answered = false;
        if (!startNatPmp() || sendpublicaddressrequest(&natpmp) < 0)
            return {RouterOutcome::NoRouter, {}};
        const NatPmpAnswer address = awaitNatPmp(natpmp, NatPmpBound);
        if (address.error == NATPMP_TRYAGAIN || address.error == NATPMP_ERR_NOGATEWAYSUPPORT
            || address.error == NATPMP_ERR_RECVFROM || address.error == NATPMP_ERR_WRONGPACKETSOURCE)
            return {RouterOutcome::NoRouter, {}};
        answered = true;
        if (address.error == NATPMP_ERR_NETWORKFAILURE)
            return {RouterOutcome::SharedAddress, {}};
        if (address.error < 0)
            return {RouterOutcome::Refused, natPmpReason(address.error)};
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address.response.pnu.publicaddress.addr, text, sizeof text);
        std::strncpy(outsideAddress, text, sizeof outsideAddress - 1);
        if (!isPublicOutsideAddress(QString::fromLatin1(outsideAddress)))
            return {RouterOutcome::SharedAddress, QString::fromLatin1(outsideAddress)};
        if (cancelled)
            return {RouterOutcome::NoRouter, {}};
        const NatPmpAnswer mapping = natPmpMapping(port, AskedLease, NatPmpBound);
        // A router that told its address but leaves the mapping unanswered
        // (miniupnpd searching its rules for a port it may give) has in effect refused it.
        if (mapping.error == NATPMP_TRYAGAIN)
            return {RouterOutcome::Refused, QStringLiteral("NAT-PMP: inget svar om porten")};
        if (mapping.error < 0)
            return {RouterOutcome::Refused, natPmpReason(mapping.error)};
        via = Via::NatPmp;
        // The router may hand out another outside port than the one asked for.
        outsidePort = mapping.response.pnu.newportmapping.mappedpublicport;
        granted = mapping.response.pnu.newportmapping.lifetime;
        return opened();
    }

    RouterResult opened()
    {
        return {RouterOutcome::Opened,
                friendAddress(QString::fromLatin1(outsideAddress), outsidePort, ipv6, port)};
    }

    // A pinhole for `ipv6` where the router's IGD offers one. False when the
    // router refused it: IPv6 then does not work through it.
    bool openPinhole()
    {
        if (ipv6.isEmpty())
            return false;
        if (igd6.find(true) == 0 || !igd6.urls.controlURL_6FC || !*igd6.urls.controlURL_6FC)
            return true;  // no firewall that this program can ask
        char id[16] = {};
        const QByteArray client = ipv6.toLatin1();
        const QByteArray insideText = QByteArray::number(port);
        const QByteArray leaseText = QByteArray::number(AskedLease);
        const int result = UPNP_AddPinhole(igd6.urls.controlURL_6FC, igd6.data.IPv6FC.servicetype, "", "0", client.constData(),
                                           insideText.constData(), "6", leaseText.constData(), id);
        if (result != UPNPCOMMAND_SUCCESS)
            return false;
        pinholeId = QString::fromLatin1(id);
        return true;
    }

    bool renewPinhole()
    {
        if (pinholeId.isEmpty())
            return true;
        if (!answers(igd6.urls.controlURL_6FC, UpnpGiveBackBound))
            return false;
        const QByteArray leaseText = QByteArray::number(AskedLease);
        return UPNP_UpdatePinhole(igd6.urls.controlURL_6FC, igd6.data.IPv6FC.servicetype, pinholeId.toLatin1().constData(),
                                  leaseText.constData())
               == UPNPCOMMAND_SUCCESS;
    }
};

RouterSession::RouterSession()
    : state(std::make_unique<State>())
{
}

RouterSession::~RouterSession() = default;

RouterResult RouterSession::open(quint16 port, const std::atomic_bool& cancelled)
{
    State& s = *state;
    s.port = port;
    s.ipv6 = globalIpv6();
    bool natPmpAnswered = false;
    RouterResult result = s.openNatPmp(cancelled, natPmpAnswered);
    // A router that refuses NAT-PMP may still take UPnP; its refusal is told
    // when UPnP finds nothing.
    if ((!natPmpAnswered || result.outcome == RouterOutcome::Refused) && !cancelled) {
        RouterResult upnp = s.openUpnp(cancelled);
        if (!(upnp.outcome == RouterOutcome::NoRouter && natPmpAnswered))
            result = upnp;
    }
    if (result.outcome != RouterOutcome::Opened || cancelled)
        return result;
    if (!s.openPinhole())
        s.ipv6.clear();
    return s.opened();
}

std::optional<std::uint32_t> RouterSession::renew()
{
    State& s = *state;
    s.renewPinhole();
    if (s.via == State::Via::NatPmp) {
        const NatPmpAnswer mapping = s.natPmpMapping(s.outsidePort, AskedLease, NatPmpBound);
        if (mapping.error != 0)
            return std::nullopt;
        s.granted = mapping.response.pnu.newportmapping.lifetime;
        return s.granted;
    }
    if (s.via == State::Via::Upnp) {
        if (!answers(s.urls.controlURL, UpnpGiveBackBound))
            return std::nullopt;
        if (s.upnpAdd(s.outsidePort, s.granted == 0 ? 0 : AskedLease) != UPNPCOMMAND_SUCCESS)
            return std::nullopt;
        s.granted = s.granted == 0 ? 0 : s.upnpLeaseLeft(AskedLease);
        return s.granted;
    }
    return std::nullopt;
}

std::uint32_t RouterSession::granted() const
{
    return state->granted;
}

bool RouterSession::isOpen() const
{
    return state->via != State::Via::None;
}

bool RouterSession::giveBack()
{
    State& s = *state;
    if (!s.pinholeId.isEmpty() && answers(s.igd6.urls.controlURL_6FC, UpnpGiveBackBound)) {
        UPNP_DeletePinhole(s.igd6.urls.controlURL_6FC, s.igd6.data.IPv6FC.servicetype, s.pinholeId.toLatin1().constData());
        s.pinholeId.clear();
    }
    const bool wasOpen = s.via != State::Via::None;
    if (s.via == State::Via::NatPmp) {
        // A lifetime of 0 deletes the mapping of this private port.
        s.natPmpMapping(0, 0, NatPmpGiveBackBound);
    } else if (s.via == State::Via::Upnp && answers(s.urls.controlURL, UpnpGiveBackBound)) {
        const QByteArray outsideText = QByteArray::number(s.outsidePort);
        UPNP_DeletePortMapping(s.urls.controlURL, s.data.first.servicetype, outsideText.constData(), "TCP", nullptr);
    }
    s.via = State::Via::None;
    s.pinholeId.clear();
    return wasOpen;
}
