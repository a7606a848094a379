// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tests' one way into a game window: its state and its controls, read
// through here, and the few writes a test needs to set a scene up.

#include "support/game_probe.h"
#include "window/main_window.h"

class WindowProbe {
public:
    explicit WindowProbe(MainWindow& window)
        : window(window)
    {
    }
    explicit WindowProbe(MainWindow* window)
        : window(*window)
    {
    }

    // The game's state, and what the window knows beside it (its folder, the
    // address, the intro, the closing).
    const GameState& state() const { return window.game.state(); }
    const WindowState& windowState() const { return window.viewState; }
    // For setting a scene up (a name, a turn, a board); not for checking.
    GameState& stateForSetUp() const { return GameProbe::stateForSetUp(window.game); }
    WindowState& windowStateForSetUp() const { return window.viewState; }

    QWidget* pctContainer() const { return window.pctContainer; }
    PictureBox* pctBild() const { return window.pctBild; }
    PictureBox* pctMeny() const { return window.pctMeny; }
    LogView* txtOutput() const { return window.txtOutput; }
    QLineEdit* txtInput() const { return window.txtInput; }
    QLabel* lblStatus() const { return window.lblStatus; }
    QLabel* lblOwner() const { return window.lblOwner; }
    QMenu* mnuMeny() const { return window.mnuMeny; }
    QAction* mnuConnect() const { return window.mnuConnect; }
    QAction* mnuAbout() const { return window.mnuAbout; }
    QAction* mnuDisconnect() const { return window.mnuDisconnect; }
    QTimer* tmrStart() const { return window.tmrStart; }
    QTimer* tmrBlink() const { return window.tmrBlink; }
    QTimer* tmrBsenast() const { return window.tmrBsenast; }
    GameSocket* sckUser() const { return window.sckUser; }

private:
    MainWindow& window;
};
