#pragma once

// What the connect box offers before the player has entered any address.
constexpr const char* DefaultPeerHost = "localhost";
