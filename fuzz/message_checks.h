// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the receiver's fuzz targets ask of the messages that a read gives.
#include "net/message_codec.h"

#include <vector>

inline bool isRest(const Message& message)
{
    return std::visit(Overloaded{
        [](const HostHello& m) { return m.rest; },
        [](const GuestHello& m) { return m.rest; },
        [](const Chat& m) { return m.rest; },
        [](const auto&) { return false; },
    }, message);
}

inline Message withoutRest(Message message)
{
    std::visit(Overloaded{
        [](HostHello& m) { m.rest = false; },
        [](GuestHello& m) { m.rest = false; },
        [](Chat& m) { m.rest = false; },
        [](auto&) {},
    }, message);
    return message;
}

// The messages with every rest of a text appended to the text it follows.
inline std::vector<Message> joined(const std::vector<Message>& messages)
{
    std::vector<Message> out;
    out.reserve(messages.size());
    for (const Message& message : messages) {
        if (!isRest(message) || out.empty()) {
            out.push_back(message);
            continue;
        }
        std::visit(Overloaded{
            [&](const HostHello& m) { std::get<HostHello>(out.back()).name += m.name; },
            [&](const GuestHello& m) { std::get<GuestHello>(out.back()).name += m.name; },
            [&](const Chat& m) { std::get<Chat>(out.back()).line += m.line; },
            [](const auto&) {},
        }, message);
    }
    return out;
}
