// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/tiles.h"
#include "net/connection_defaults.h"
#include "net/message_codec.h"
#include "net/partner_patience.h"
#include "game/game.h"
#include "game/game_view.h"
#include "settings/settings_merge.h"
#include "window/window_state.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

class Announcer;
class BoardSpeech;
class Discovery;
class GameSocket;
class LogView;
class PictureBox;
class QInputDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QKeyEvent;
class QTimer;

// What a test or a benchmark may set; the program itself uses the defaults.
struct WindowOptions {
    quint16 port = GamePort;
    QString programFolder;                     // empty: the folder of the executable
    std::function<double()> random;            // uniform in [0, 1); empty: reseeded from the clock
    // How the intro waits out the rest of a frame; empty: asleep until just
    // before the deadline, the rest spun out.
    std::function<void(std::chrono::steady_clock::time_point deadline)> frameWait;
    std::function<void(std::uint8_t frame)> frameShown;
    // The clock reading that an intro frame's 25 ms are counted from, taken before its events.
    std::function<void(std::chrono::steady_clock::time_point)> frameStarted;
    PartnerPatience patience;
};

// The game window: shows its game, and brings the game the events of the
// socket, the timers and the controls. Its code is all in window/.
// The controls are named by kind and a word: pct a picture box, txt a text
// box, lbl a label, mnu a menu or its item, tmr a timer, sck the socket.
class MainWindow : public QWidget, private GameView {
    Q_OBJECT
    friend class WindowProbe;  // the tests' view of the state and the controls
public:
    // The About box always disables the window that the program opened at
    // start-up; a further window knows it as `startupWindow` (null once closed).
    enum class Role { Startup, Further };
    explicit MainWindow(WindowOptions options = {}, Role role = Role::Startup,
                        MainWindow* startupWindow = nullptr);
    ~MainWindow() override;

    // Game window
    void AppendLog(const QString& text);
    void SetStatus(const QString& text);
    void DrawMenuButton();
    QString logText() const;

    // Board
    void ClearBoard();
    bool IsCellEmpty(std::uint8_t x, std::uint8_t y) const;
    void DrawCell(std::uint8_t x, std::uint8_t y, CellValue value);
    void PlaceStone(std::uint8_t x, std::uint8_t y, bool own);

    // Connection
    void StartListening();
    void ConnectToPeer();
    void SendMessage(const Message& message);
    // What one DataArrival delivers: cut into messages and handled in order.
    void receiveBytes(QByteArrayView bytes);

    // Intro
    void PlayAnimation(const QString& fileName);
    void ShowFrame(std::uint8_t frame);

    // Settings
    void LoadSettings();
    // Saves the value(s) `changed` names; the file keeps the other as it holds it.
    void SaveSettings(SavedValue changed = SavedValue::Both);

    const WindowOptions& options() const { return windowOptions; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the game asks of its view (window_game_view.cpp).
    bool send(const QByteArray& bytes) override;
    void statusChanged(const QString& text) override;
    void logLine(const QString& text) override;
    void chatReceived(const QString& text) override;
    void chatSent(const QString& text) override;
    void boardCleared() override;
    void cellDrawn(Cell cell, CellValue value) override;
    void boardRefreshed() override;
    void partnerMoved(Cell cell) override;
    void blinkStarted() override;
    void blinkStopped() override;
    void highlightStarted() override;
    void highlightStopped() override;
    void introStopped() override;
    void nameChanged(const QString& name) override;
    void settingsChanged() override;
    void processPendingEvents() override;

    // Controls
    QWidget* pctContainer = nullptr;
    PictureBox* pctBild = nullptr;
    PictureBox* pctMeny = nullptr;
    LogView* txtOutput = nullptr;
    QLineEdit* txtInput = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblOwner = nullptr;
    QMenu* mnuMeny = nullptr;
    QAction* mnuConnect = nullptr;
    QAction* mnuInternet = nullptr;  // absent in a build without it
    QAction* mnuAbout = nullptr;
    QAction* mnuDisconnect = nullptr;
    QTimer* tmrStart = nullptr;
    QTimer* tmrBlink = nullptr;
    QTimer* tmrBsenast = nullptr;
    GameSocket* sckUser = nullptr;
    Discovery* discovery = nullptr;  // the game announced and found on the local network

    void createControls();
    void Load();

    void pctMenyClick();
    void mnuConnectClick();
    void mnuDisconnectClick();
    void mnuAboutClick();

    void sckUserConnectionRequest();
    void sckUserConnect();
    void sckUserDataArrival();
    void sckUserClose();
    void sckUserError();

    void pctBildMouseDown(Qt::MouseButton button, QPoint pixel);

    void tmrStartTimer();
    void tmrBlinkTimer();
    void tmrBsenastTimer();

    void txtInputEnter();

    // Keyboard use: Tab between the input line, the menu button and the
    // board, the menu from the keys, the board's cursor (keyboard.cpp).
    void setUpKeyboard();
    bool keyboardEvent(QObject* watched, QEvent* event);
    bool menuButtonKey(const QKeyEvent& key);
    bool boardKey(const QKeyEvent& key);
    void openMenuFromKeyboard();
    void moveBoardCursor(int dx, int dy);

    // What a screen reader is told (accessibility.cpp).
    void nameControls();
    void announceStatus();
    void announcePartnerStone(Cell cell);
    void describeBoardSoon();
    void describeBoard();

public:
    // Says a game event through the screen reader, without moving the focus.
    void announce(const QString& message);

private:
    // Event processing inside a handler (the intro's frames, the host's game
    // start, the connect box) may deliver a close of this window. The window
    // is then ended only once the outermost of them has returned.
    class NestedEvents;
    friend class NestedEvents;
    void unloadWhenSafe();
    // Asks the desktop to draw the player's eye to this window, until it is
    // activated; nothing while it is the active window.
    void askForAttention();

    MainWindow* windowOpenedAtStartup();

    WindowOptions windowOptions;
    WindowState viewState;
    Game game;
    Role role;
    QPointer<MainWindow> startupWindow;
    std::array<QImage, 3> tiles;
    QImage emptyBoard;
    int nestedEventDepth = 0;
    bool closeDeferred = false;
    QPointer<QInputDialog> connectDialog;
    Cell boardCursor{BoardSize / 2, BoardSize / 2};
    QTimer* boardDescriber = nullptr;
    Announcer* announcer = nullptr;
    BoardSpeech* boardSpeech = nullptr;
};
