// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/visible_text.h"

#include <QString>

// The status texts that more than one of the game's events shows.
inline const QString YourTurnFirst = QStringLiteral("Du börjar!");
inline const QString WaitForFirstTurn = QStringLiteral("Spelet har börjat - väntar på att det ska bli din tur");

inline QString waitingFor(const QString& opponentName)
{
    return QStringLiteral("Väntar på att ") + visibleText(opponentName) + QStringLiteral(" ska lägga");
}
