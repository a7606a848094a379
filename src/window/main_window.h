#pragma once

#include "board/tiles.h"
#include "net/message_codec.h"
#include "window/game_state.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

class GameSocket;
class LogView;
class PictureBox;
class QInputDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QTimer;

constexpr quint16 GamePort = 15233;

// How the intro waits out the rest of a frame: asleep until the deadline, or
// spinning on the clock (kept for comparison in the benchmark).
enum class FrameWait { Sleep, Spin };

// What a test or a benchmark may set; the program itself uses the defaults.
struct WindowOptions {
    quint16 port = GamePort;
    QString programFolder;                     // empty: the folder of the executable
    std::function<double()> random;            // uniform in [0, 1); empty: reseeded from the clock
    FrameWait frameWait = FrameWait::Sleep;
    std::function<void(std::uint8_t frame)> frameShown;
    // The clock reading that an intro frame's 25 ms are counted from, taken before its events.
    std::function<void(std::chrono::steady_clock::time_point)> frameStarted;
};

// The game window: owns the game state, the controls, the timers and the
// socket, and routes their events to the game's operations. The operations are
// defined in the folder of their subject (board/, net/, effects/, ...).
class MainWindow : public QWidget {
    Q_OBJECT
    friend class WindowProbe;  // the tests' view of the state and the controls
public:
    // The About box always disables the window that the program opened at
    // start-up; a further window knows it as `startupWindow` (null once closed).
    enum class Role { Startup, Further };
    explicit MainWindow(WindowOptions options = {}, Role role = Role::Startup,
                        MainWindow* startupWindow = nullptr);
    ~MainWindow() override;

    GameState state;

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
    QAction* mnuAbout = nullptr;
    QAction* mnuDisconnect = nullptr;
    QTimer* tmrStart = nullptr;
    QTimer* tmrBlink = nullptr;
    QTimer* tmrBsenast = nullptr;
    GameSocket* sckUser = nullptr;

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
    void ReceiveBytes(QByteArrayView bytes);

    // Game protocol
    void HandleMessage(const Message& message);

    // Intro
    void PlayAnimation(const QString& fileName);
    void ShowFrame(std::uint8_t frame);

    // Input line
    void RunCommand(const QString& text);

    // Settings
    void LoadSettings();
    void SaveSettings();

    const WindowOptions& options() const { return windowOptions; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void Load();
    void CentreOnScreen();

    void pctMenyClick();
    void mnuConnectClick();
    void mnuDisconnectClick();
    void mnuAboutClick();

    void sckUserConnectionRequest();
    void sckUserConnect();
    void sckUserDataArrival();
    void sckUserClose();
    void sckUserError();
    void resetAfterConnectionLost();

    void StartGameAsHost();
    void pctBildMouseDown(Qt::MouseButton button, QPoint pixel);
    void handleHostHello(const HostHello& hello);
    void handleGuestHello(const GuestHello& hello);
    void handleChat(const Chat& chat);
    void handleStartInfo(const StartInfo& info);
    void handleMove(const Move& move);
    void handleRestartRequest();
    void handleRestartReady();
    void showWhetherHostStarts();
    double drawRandom();

    void tmrStartTimer();
    void tmrBlinkTimer();
    void tmrBsenastTimer();

    void txtInputEnter();

    // Event processing inside a handler (the intro's frames, the host's game
    // start, the connect box) may deliver a close of this window. The window
    // is then ended only once the outermost of them has returned.
    class NestedEvents;
    friend class NestedEvents;
    void ProcessPendingEvents();
    void UnloadWhenSafe();

    MainWindow* windowOpenedAtStartup();

    WindowOptions windowOptions;
    Role role;
    QPointer<MainWindow> startupWindow;
    std::array<QImage, 3> tiles;
    int nestedEventDepth = 0;
    bool closeDeferred = false;
    bool centredAfterShow = false;
    QPointer<QInputDialog> connectDialog;
    MessageReceiver receiver;
};
