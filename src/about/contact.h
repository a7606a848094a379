// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

// Where the players can reach the people behind the game, and the credit line,
// as the About window shows them.
namespace Contact {

inline constexpr QStringView mailAddress = u"info@plintra.se";
inline constexpr QStringView messengerNumber = u"31415926";
inline constexpr QStringView webAddress = u"http://plintra.se/";
inline constexpr QStringView creditLine = u"Skriven av Plintra-gänget 2026";

} // namespace Contact
