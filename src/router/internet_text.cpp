// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/internet_text.h"

#include "net/connection_defaults.h"

#include <algorithm>
#include <array>
#include <optional>

#include <QStringList>

using namespace std::chrono_literals;

namespace {

// Judges whether an IPv4 address can be reached from the internet, splits a typed address into
// host and port, times renewals, and words the results for the player. The functions keep no state
// and work from their arguments alone. Input that does not fit is answered with a plain value,
// such as false or the whole text with the default port, not with an error.
struct Block {
    quint32 network;
    int prefix;
};

// Each network must have zeros in all bits past its prefix, because inBlock() compares it whole
// with the masked address.
constexpr std::array<Block, 8> NotReachable{{
    {0x00000000, 8},   // 0/8, "this network"
    {0x0A000000, 8},   // 10/8
    {0x64400000, 10},  // 100.64/10, shared by carrier-grade NAT
    {0x7F000000, 8},   // loopback
    {0xA9FE0000, 16},  // 169.254/16, link-local
    {0xAC100000, 12},  // 172.16/12
    {0xC0000000, 24},  // 192.0.0/24, IETF protocol assignments
    {0xC0A80000, 16},  // 192.168/16
}};
constexpr Block Benchmarking{0xC6120000, 15};  // 198.18/15

bool inBlock(quint32 address, Block block)
{
    const quint32 mask = block.prefix == 0 ? 0 : ~quint32(0) << (32 - block.prefix);
    return (address & mask) == block.network;
}

std::optional<quint16> portNumber(QStringView text)
{
    // QChar::isDigit() also accepts digits of other scripts, hence the ASCII test. Five digits at
    // most keep toInt() from overflowing.
    if (text.isEmpty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

} // namespace

bool isPublicOutsideAddress(const QString& address)
{
    const QStringList parts = address.trimmed().split(u'.');
    if (parts.size() != 4)
        return false;
    quint32 value = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint octet = part.toUInt(&ok);
        // The first character must be a digit, so an octet with a leading sign is refused even if
        // toUInt() would read it.
        if (!ok || part.isEmpty() || part.size() > 3 || octet > 255 || !part.at(0).isDigit())
            return false;
        value = value << 8 | octet;
    }
    if (value >= 0xE0000000)  // multicast and reserved, broadcast
        return false;
    return std::none_of(NotReachable.begin(), NotReachable.end(), [value](Block b) { return inBlock(value, b); })
           && !inBlock(value, Benchmarking);
}

// "host:5000" and "[::1]:5000" give up their port, while "::1" is all host. A port that does not
// parse, as in "host:0", leaves the text whole and untrimmed.
ConnectTarget parseConnectTarget(const QString& text, quint16 defaultPort)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        // Both a missing bracket (-1) and empty brackets (1) fail this test.
        if (close > 1) {
            const QString inside = trimmed.mid(1, close - 1);
            const QStringView rest = QStringView(trimmed).mid(close + 1);
            if (rest.isEmpty())
                return {inside, defaultPort};
            if (rest.startsWith(u':'))
                if (const auto port = portNumber(rest.mid(1)))
                    return {inside, *port};
        }
        return {text, defaultPort};
    }
    const qsizetype colon = trimmed.indexOf(u':');
    // A second colon makes it a bare IPv6 address, which takes no port.
    if (colon < 0 || trimmed.indexOf(u':', colon + 1) >= 0)
        return {colon < 0 ? trimmed : text, defaultPort};
    if (const auto port = portNumber(QStringView(trimmed).mid(colon + 1)); port && colon > 0)
        return {trimmed.left(colon), *port};
    return {text, defaultPort};
}

std::chrono::milliseconds renewalDelay(std::uint32_t grantedSeconds)
{
    if (grantedSeconds == 0)
        return 0ms;
    // Half the granted time, in milliseconds: 7200 s gives 3,600,000 ms, one hour. The product is
    // 64-bit because 32 bits would overflow above 8,589,934 s, and a grant of 1 s is raised from
    // 500 ms to 1 s.
    return std::max<std::chrono::milliseconds>(1s, std::chrono::milliseconds(std::uint64_t(grantedSeconds) * 500));
}

QString friendAddress(const QString& outsideAddress, quint16 outsidePort, const QString& ipv6, quint16 listenPort)
{
    QString text = outsideAddress;
    if (outsidePort != GamePort)
        text += u':' + QString::number(outsidePort);
    if (!ipv6.isEmpty()) {
        // The brackets keep the address's own colons apart from the port's. This address goes with
        // listenPort, not outsidePort.
        text += QStringLiteral(" eller [") + ipv6 + u']';
        if (listenPort != GamePort)
            text += u':' + QString::number(listenPort);
    }
    return text;
}

QString routerLogLine(const RouterResult& result)
{
    switch (result.outcome) {
    case RouterOutcome::Opened:
        return QString::fromUtf16(SuccessLineStart) + result.detail;
    case RouterOutcome::NoRouter:
        return QStringLiteral("Ingen router svarade. Öppna porten för hand i routerns inställningar.");
    case RouterOutcome::Refused:
        return QStringLiteral("Routern nekade att öppna porten (%1).").arg(result.detail);
    case RouterOutcome::SharedAddress:
        return QStringLiteral("Routerns adress utåt (%1) delas med andra kunder eller en annan router, "
                              "så ingen vän på internet når spelet. Låt vännen vara värd, eller använd IPv6.")
            .arg(result.detail.isEmpty() ? QStringLiteral("ingen") : result.detail);
    case RouterOutcome::GivenBack:
        return QStringLiteral("Porten i routern är stängd igen.");
    case RouterOutcome::NotListening:
        return QStringLiteral("Spelet lyssnar inte, så ingen port öppnas.");
    }
    return {};
}
