// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/cell.h"

#include <QByteArray>
#include <QString>

// What a game asks of whoever shows it: the window, or a test. Each call is
// made at once, in the game's order, and has done its work when it returns;
// the sends and the drawing interleave exactly as the calls come.
class GameView {
public:
    // Bytes for the partner. False when there is no connection to take them.
    virtual bool send(const QByteArray& bytes) = 0;

    virtual void statusChanged(const QString& text) = 0;
    virtual void logLine(const QString& text) = 0;
    // A chat line from the partner, for the log like any other line; a view
    // may also let a player who is away know of it.
    virtual void chatReceived(const QString& text) { logLine(text); }
    // The player's own chat line, for the log; a view need not read it back
    // to the player who has just typed it.
    virtual void chatSent(const QString& text) { logLine(text); }

    // Drawing goes into the board's picture; boardRefreshed puts it on the screen.
    virtual void boardCleared() = 0;
    virtual void cellDrawn(Cell cell, CellValue value) = 0;
    virtual void boardRefreshed() = 0;

    virtual void partnerMoved(Cell cell) = 0;
    virtual void blinkStarted() = 0;
    virtual void blinkStopped() = 0;
    virtual void highlightStarted() = 0;
    virtual void highlightStopped() = 0;
    // A board being cleared or a connection being made ends a playing intro.
    virtual void introStopped() = 0;
    virtual void nameChanged(const QString& name) = 0;
    virtual void settingsChanged() = 0;
    // The host's game start lets the events waiting meanwhile run before its
    // first message; they may call the game again before this returns.
    virtual void processPendingEvents() = 0;

protected:
    ~GameView() = default;
};
