// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/main_window.h"

#include "discovery/discovery.h"
#ifdef PLINTRA_INTERNET
#include "window/internet_item.h"
#endif
#include "net/game_socket.h"
#include "version.h"
#include "window/centring.h"
#include "window/fixed_size.h"
#include "window/fonts.h"
#include "window/log_view.h"
#include "window/picture_box.h"
#include "window/window_icon.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// The controls sit at fixed pixel places that leave one pixel free at the right and bottom edges:
// the log ends at 264 + 157 = 421, the labels at 262 + 13 = 275. A control that is moved or
// widened needs this size checked too.
constexpr QSize ClientSize(422, 276);
constexpr auto StartDelay = 50ms;
constexpr auto BlinkInterval = 200ms;
constexpr auto HighlightInterval = 200ms;
const QColor FrameColour(255, 128, 128);

// Returns the widget with its own type, so that a control can be created, placed and stored in its
// member in one expression. The coordinates count from the parent's top left corner.
template <typename Widget>
Widget* place(Widget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
    return widget;
}

} // namespace


// `game` takes its random source from `windowOptions`, not from the parameter, which has been
// moved from by then; `windowOptions` must therefore stay declared before `game` in the class.
// `createControls` has to run before `Load`, which writes to the log and starts `tmrStart`.
MainWindow::MainWindow(WindowOptions options, Role role, MainWindow* startupWindow)
    : windowOptions(std::move(options))
    , game(*this, windowOptions.random)
    , role(role)
    , startupWindow(startupWindow)
    , tiles{makeTileImage(Tile::Empty), makeTileImage(Tile::Own), makeTileImage(Tile::Opponent)}
    , emptyBoard(makeBoardImage(Tile::Empty))
{
    // Qt deletes the window once a close is accepted, so a window must be created with `new`, and
    // nothing may use it after that without a guard such as `QPointer`.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Plintra"));
    setWindowIcon(makeWindowIcon());
    setFixedWindowSize(*this, ClientSize);
    setFont(windowFont());
    createControls();
    Load();
}

MainWindow::~MainWindow()
{
    // A window deleted while shown is hidden by QWidget's destructor, when this
    // object is a MainWindow no more; the log losing the focus then must not
    // reach the handler below.
    disconnect(txtOutput, nullptr, this, nullptr);
}

void MainWindow::createControls()
{
    pctContainer = place(new QWidget(this), 4, 4, 258, 258);
    // A plain child widget does not paint its palette's background unless told to. The board
    // picture sits one pixel in from the corner, and this colour shows around it as the frame.
    pctContainer->setAutoFillBackground(true);
    QPalette framePalette = pctContainer->palette();
    framePalette.setColor(QPalette::Window, FrameColour);
    pctContainer->setPalette(framePalette);
    pctContainer->setFont(boardFont());

    pctBild = new PictureBox(QSize(BoardPixels, BoardPixels), false, pctContainer);
    pctBild->move(1, 1);
    pctBild->setCursor(Qt::CrossCursor);
    connect(pctBild, &PictureBox::mouseDown, this, &MainWindow::pctBildMouseDown);

    txtOutput = place(new LogView(this), 264, 4, 157, 243);
    // The log takes the focus when its text is clicked for selecting. Once it loses it other than
    // by Tab, typing goes back to the input line, but not while the window is hidden.
    connect(txtOutput, &LogView::focusLost, this, [this] {
        if (isVisible())
            txtInput->setFocus();
    });

    pctMeny = new PictureBox(QSize(31, 12), true, this);
    pctMeny->move(264, 248);
    connect(pctMeny, &PictureBox::clicked, this, &MainWindow::pctMenyClick);

    txtInput = place(new QLineEdit(this), 298, 248, 123, 14);
    txtInput->installEventFilter(this);

    lblStatus = place(new QLabel(this), 4, 262, 285, 13);
    // A QLabel left to itself renders text that looks like HTML as rich text; this way a status is
    // shown exactly as it is written.
    lblStatus->setTextFormat(Qt::PlainText);
    lblOwner = place(new QLabel(QStringLiteral("© 2026 Plintra"), this), 314, 262, 107, 13);
    lblOwner->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The window takes no focus from a click (mousePressEvent): a click on the
    // board would otherwise take the keyboard from the input line and give it
    // back, repainting the whole window.
    txtInput->setFocus();

    mnuMeny = new QMenu(QStringLiteral("Meny"), this);
    mnuConnect = mnuMeny->addAction(QStringLiteral("&Anslut"), this, &MainWindow::mnuConnectClick);
#ifdef PLINTRA_INTERNET
    // `sckUser` is still null here and is created further down. The function reads it through
    // `this` when called, so it must not be called before `createControls` has got that far.
    mnuInternet = addInternetItem(
        *mnuMeny, *this, windowOptions.port, [this] { return sckUser->isListening() || game.state().connected; },
        [this](const QString& line) { AppendLog(line); });
#endif
    mnuMeny->addSeparator();
    mnuAbout = mnuMeny->addAction(QStringLiteral("Om..."), this, &MainWindow::mnuAboutClick);
    mnuMeny->addSeparator();
    mnuDisconnect = mnuMeny->addAction(QStringLiteral("Koppla ner"), this, &MainWindow::mnuDisconnectClick);
    setUpKeyboard();
    nameControls();

    tmrStart = new QTimer(this);
    tmrStart->setInterval(StartDelay);
    connect(tmrStart, &QTimer::timeout, this, &MainWindow::tmrStartTimer);
    tmrBlink = new QTimer(this);
    tmrBlink->setInterval(BlinkInterval);
    connect(tmrBlink, &QTimer::timeout, this, &MainWindow::tmrBlinkTimer);
    tmrBsenast = new QTimer(this);
    tmrBsenast->setInterval(HighlightInterval);
    connect(tmrBsenast, &QTimer::timeout, this, &MainWindow::tmrBsenastTimer);

    sckUser = new GameSocket(this, windowOptions.patience);
    connect(sckUser, &GameSocket::connectionRequest, this, &MainWindow::sckUserConnectionRequest);
    connect(sckUser, &GameSocket::connected, this, &MainWindow::sckUserConnect);
    connect(sckUser, &GameSocket::dataArrival, this, &MainWindow::sckUserDataArrival);
    connect(sckUser, &GameSocket::closed, this, &MainWindow::sckUserClose);
    connect(sckUser, &GameSocket::error, this, &MainWindow::sckUserError);
    // What a flood of chat left in the socket is read once the log has shown its lines.
    connect(txtOutput, &LogView::linesShown, this, [this] {
        // The call is queued, so it runs after the log has finished its insertion, and lines read
        // here are not appended in the middle of it. By then the socket may already have been
        // emptied, which the test covers.
        if (sckUser->bytesWaiting() > 0)
            sckUserDataArrival();
    }, Qt::QueuedConnection);
    discovery = new Discovery(this);
}

void MainWindow::Load()
{
    centreNowAndOnFirstShow(*this, [this] { return screen(); });
    QString folder = windowOptions.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                           : windowOptions.programFolder;
    // The folder always ends in one slash, so a file name can be appended directly:
    // "/games/plintra" becomes "/games/plintra/", while a root such as "C:/" stays as it is.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    viewState.appPath = folder;
    ClearBoard();
    DrawMenuButton();
    AppendLog(QStringLiteral("plintra v.%1.%2.%3")
                  .arg(PlintraVersionMajor)
                  .arg(PlintraVersionMinor)
                  .arg(PlintraVersionPatch));
    AppendLog(QStringLiteral("Skriv in ditt namn"));
    AppendLog(QStringLiteral("genom att skriva:"));
    AppendLog(QStringLiteral("/namn [dittnamn]"));
    LoadSettings();
    StartListening();
    tmrStart->start();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    viewState.unloading = true;
    // Rejecting the dialog ends its wait for input, so that the handler that opened it can return.
    // The pointer is null when no dialog exists.
    if (connectDialog)
        connectDialog->reject();
    if (nestedEventDepth > 0) {
        // A handler of this window is still running events inside itself; the
        // window ends once it has returned.
        closeDeferred = true;
        // An ignored close leaves the window shown and undeleted, so the handlers still on the
        // stack keep a valid object. `unloading` stays set meanwhile.
        event->ignore();
        return;
    }
    event->accept();
}

// Closes at once when no handler is running nested events, and otherwise only records the wish.
// The close goes through `closeEvent`, which accepts it at depth 0.
void MainWindow::unloadWhenSafe()
{
    if (nestedEventDepth > 0)
        closeDeferred = true;
    else
        close();
}

// A double click that a child widget ignores is passed on by Qt to its parent, so clicks on a
// label, for example, can arrive here too.
void MainWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only the window's own background opens a further window, never a control.
    if (childAt(event->position().toPoint()) != nullptr)
        return;
    // The new window has no parent, so it outlives this one and is freed by its own close.
    auto* further = new MainWindow(windowOptions, Role::Further, windowOpenedAtStartup());
    further->show();
}

void MainWindow::mousePressEvent(QMouseEvent*)
{
    txtInput->setFocus();
}

void MainWindow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    txtInput->setFocus();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The keyboard handling sees each event first; what it consumes reaches neither the Enter test
    // below nor the control.
    if (keyboardEvent(watched, event))
        return true;
    if (watched == txtInput && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Qt reports the main key as Return and the keypad's as Enter. Returning true keeps the
        // key from the line edit, so its `returnPressed` signal is not emitted.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            txtInputEnter();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

MainWindow* MainWindow::windowOpenedAtStartup()
{
    // With A opened at start-up, B opened from A and C from B, both B and C refer to A. Once A is
    // closed the result is null.
    return role == Role::Startup ? this : startupWindow.data();
}

void MainWindow::AppendLog(const QString& text)
{
    // The log may hold the line back until the event loop runs, whereas the announcement is made
    // right away.
    txtOutput->appendLine(text);
    announce(text);
}

QString MainWindow::logText() const
{
    // Reading the text first puts waiting lines into the document, so a line just appended is
    // included.
    return txtOutput->text();
}

void MainWindow::SetStatus(const QString& text)
{
    lblStatus->setText(text);
    announceStatus();
}

void MainWindow::DrawMenuButton()
{
    pctMeny->clear();
    pctMeny->writeText(QPoint(2, -1), QStringLiteral("Meny"));
    pctMeny->refresh();
}

void MainWindow::pctMenyClick()
{
    // `popup` returns at once, unlike `exec`, so no event loop runs inside this handler. The menu
    // opens with its corner on the button's top left.
    mnuMeny->popup(pctMeny->mapToGlobal(QPoint(0, 0)));
}
