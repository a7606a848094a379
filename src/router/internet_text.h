// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What playing over the internet needs that no widget and no router does:
// which outside addresses a friend can reach, where the connect box's text
// connects, when a lease is renewed, and the lines the player reads.

#include <QString>

#include <chrono>
#include <cstdint>

// True for an IPv4 address in dotted form that the internet routes to this
// router: not empty, not 0.0.0.0, not private, shared (carrier-grade NAT),
// link-local, IETF-protocol or benchmarking space.
bool isPublicOutsideAddress(const QString& address);

// Where the connect box's text leads: "name", "a.b.c.d" and a bare IPv6
// address on `defaultPort`; "name:port", "a.b.c.d:port" and "[v6]:port" on
// their port; "[v6]" on `defaultPort`. A port that is not 1-65535 leaves the
// whole text as the host, so that it fails as an unknown name would.
struct ConnectTarget {
    QString host;
    quint16 port = 0;
};
ConnectTarget parseConnectTarget(const QString& text, quint16 defaultPort);

// When a lease of `granted` seconds is renewed: at half of it, but never
// sooner than a second from now. A lease of 0 (permanent) is never renewed.
std::chrono::milliseconds renewalDelay(std::uint32_t grantedSeconds);

// The address to give a friend, whose connect box takes the game's port
// unless told another: "a.b.c.d", or "a.b.c.d:port" when the outside port is
// another; then " eller [v6]" when there is an IPv6 address, with ":port"
// when this game listens on another.
QString friendAddress(const QString& outsideAddress, quint16 outsidePort, const QString& ipv6, quint16 listenPort);

// What became of asking the router, for the log.
enum class RouterOutcome { Opened, NoRouter, Refused, SharedAddress, GivenBack, NotListening };
struct RouterResult {
    RouterOutcome outcome = RouterOutcome::NoRouter;
    QString detail;  // Opened: the friend's address; Refused: the reason; SharedAddress: the outside address
};
QString routerLogLine(const RouterResult& result);

// The beginning of the line that gives the friend's address.
inline constexpr char16_t SuccessLineStart[] = u"Din vän på internet kan ansluta till ";
