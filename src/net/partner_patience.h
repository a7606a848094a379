// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

// How long the game connection waits for a partner that has gone quiet. TCP
// keepalive finds one that vanished without a word (a cable pulled, a machine
// gone): after `keepAliveIdle` without traffic, `keepAliveProbes` probes go
// out `keepAliveInterval` apart, and the connection fails when none is
// answered. A partner that connects to us and then says nothing for
// `firstByteWithin` is let go too; an honest one answers our hello at once.
// The same holds for a host we connected to, whose hello comes at once. A
// connect out, the name lookup included, gives up after `connectWithin`.
struct PartnerPatience {
    std::chrono::seconds keepAliveIdle{60};
    std::chrono::seconds keepAliveInterval{10};
    int keepAliveProbes = 6;
    std::chrono::milliseconds firstByteWithin{20'000};
    std::chrono::milliseconds connectWithin{15'000};
};
