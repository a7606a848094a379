// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One forward of the game's port on the home router, asked for in plain
// blocking calls, each of them bounded: NAT-PMP first, then UPnP-IGD, and an
// IGDv2 pinhole for this machine's global IPv6 address where the router
// offers one. Runs on a thread of its own (see internet_play.h).

#include "router/internet_text.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class RouterSession {
public:
    RouterSession();
    ~RouterSession();
    RouterSession(const RouterSession&) = delete;
    RouterSession& operator=(const RouterSession&) = delete;

    // Asks for TCP `port` (the port this window listens on) to be forwarded
    // to this machine, the outside port `port` when free. Stops between steps
    // once `cancelled` is set.
    RouterResult open(quint16 port, const std::atomic_bool& cancelled);
    // Asks again for the same forward; the seconds granted, or nothing when
    // the router did not renew it. 0: permanent, never to be renewed.
    std::optional<std::uint32_t> renew();
    // The seconds the router granted at the last open() or renew().
    std::uint32_t granted() const;
    bool isOpen() const;
    // Deletes the forward and the pinhole; true when there was one.
    bool giveBack();

private:
    struct State;
    std::unique_ptr<State> state;
};
