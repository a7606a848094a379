#pragma once

// Game windows for the network tests: each in a folder of its own (so that
// config.cfg and start.flm stay out of the build tree), on a port the test
// chooses, with the draw of who starts under the test's control.

#include "board/tiles.h"
#include "window/log_view.h"
#include "window/main_window.h"
#include "window/picture_box.h"
#include "support/window_probe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace nettest {

// Stops the calling test function when a helper it called has failed.
#define NET_CHECK(call)                      \
    do {                                     \
        call;                                \
        if (QTest::currentTestFailed())      \
            return;                          \
    } while (false)

// Hands out the ports of one test program, one after the other, so that no
// two windows of a run ever share one by accident.
class PortBlock {
public:
    PortBlock(quint16 first, quint16 last)
        : nextPort(first)
        , lastPort(last)
    {
    }
    quint16 next()
    {
        if (nextPort > lastPort)
            qFatal("port block used up");
        return nextPort++;
    }

private:
    quint16 nextPort;
    quint16 lastPort;
};

// The draw that makes the host move first (hostStarts 1) or second (0).
inline std::function<double()> drawHostStarts(bool hostStarts)
{
    return [hostStarts] { return hostStarts ? 0.75 : 0.25; };
}

class Player {
public:
    explicit Player(quint16 port, std::function<double()> random = {})
    {
        WindowOptions options;
        options.port = port;
        options.programFolder = folder.path();
        options.random = std::move(random);
        options.frameShown = [this](std::uint8_t) {
            ++introFrames;
            if (atFrame)
                atFrame(*window);
        };
        window = new MainWindow(options);
    }
    ~Player()
    {
        delete window.data();
        // Sockets end with deleteLater(); let them go before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Shows the window and waits until its start-up intro is over.
    void show()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(!WindowProbe(*window).tmrStart()->isActive());
        introFrames = 0;
    }

    MainWindow* operator->() const { return window; }
    MainWindow& operator*() const { return *window; }

    QString filePath(const QString& name) const { return folder.filePath(name); }

    // An intro of `lastFrame` empty frames: it shows frames 1 to lastFrame.
    void writeIntro(int lastFrame) const
    {
        QFile file(filePath(QStringLiteral("start.flm")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray bytes(1 + (lastFrame + 1) * CellCount, '\0');
        bytes[0] = char(lastFrame);
        QCOMPARE(file.write(bytes), bytes.size());
    }

    QByteArray settingsFile() const
    {
        QFile file(filePath(QStringLiteral("config.cfg")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    QTemporaryDir folder;
    QPointer<MainWindow> window;
    int introFrames = 0;
    std::function<void(MainWindow&)> atFrame;  // called at every intro frame shown
};

inline QString lastLogLine(const MainWindow& window)
{
    return window.logText().split(QStringLiteral("\r\n")).last();
}

inline QString status(MainWindow& window)
{
    return WindowProbe(window).lblStatus()->text();
}

// The tile that the board picture's backing image shows at cell (x, y), if
// it is one of the three.
inline std::optional<Tile> shownTile(MainWindow& window, int x, int y)
{
    const QImage cell = WindowProbe(window).pctBild()->backingImage().copy(x * TileSize, y * TileSize, TileSize, TileSize);
    for (const Tile tile : {Tile::Empty, Tile::Own, Tile::Opponent})
        if (cell == MakeTileImage(tile))
            return tile;
    return std::nullopt;
}

inline bool shows(MainWindow& window, int x, int y, Tile tile)
{
    return shownTile(window, x, y) == tile;
}

inline bool boardIsEmpty(MainWindow& window)
{
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y)
            if (WindowProbe(window).state().board(x, y) != EmptyCell || !shows(window, x, y, Tile::Empty))
                return false;
    return true;
}

// What the winning line shows after each tick of the window's blink: the
// tile all five cells show, or nothing when they differ.
class BlinkRecorder : public QObject {
public:
    explicit BlinkRecorder(MainWindow& window)
    {
        // Connected after the window's own handler, so it sees what the tick drew.
        connect(WindowProbe(window).tmrBlink(), &QTimer::timeout, this, [this, &window] {
            std::optional<Tile> line = shownTile(window, WindowProbe(window).state().winLine[0].x, WindowProbe(window).state().winLine[0].y);
            for (const Cell& cell : WindowProbe(window).state().winLine)
                if (shownTile(window, cell.x, cell.y) != line)
                    line.reset();
            ticks.push_back(line);
        });
    }
    // `count` ticks that alternate, beginning with `first`.
    static std::vector<std::optional<Tile>> alternating(Tile first, Tile second, int count)
    {
        std::vector<std::optional<Tile>> expected;
        for (int i = 0; i < count; ++i)
            expected.push_back(i % 2 == 0 ? first : second);
        return expected;
    }

    std::vector<std::optional<Tile>> ticks;
};

// A real mouse click on the middle of cell (x, y) of the board.
inline void clickCell(MainWindow& window, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(WindowProbe(window).pctBild(), button, {}, QPoint(x * TileSize + 4, y * TileSize + 4));
}

// Key presses for each character of `text`, also for the letters that have
// no key of their own on the test's keyboard (å, €, an emoji).
inline void typeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length - 1;
        if (character[0].unicode() >= 0x20 && character[0].unicode() < 0x7f)
            QTest::keyClick(widget, character[0].toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

// Types a line into the input line and presses Enter.
inline void typeLine(MainWindow& window, const QString& line)
{
    typeText(WindowProbe(window).txtInput(), line);
    QTest::keyClick(WindowProbe(window).txtInput(), Qt::Key_Return);
}

// Chooses "&Anslut" and answers the connect box that it opens: clears its
// text, types `address` and presses Enter; or presses Escape when `cancel`.
// Gives the text that the box offered.
inline QString answerConnectBox(MainWindow& window, const QString& address, bool cancel = false)
{
    QString title;
    QString label;
    QString offered;
    bool answered = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!box || answered)
            return;
        answered = true;
        poll.stop();
        title = box->windowTitle();
        label = box->labelText();
        offered = box->textValue();
        auto* line = box->findChild<QLineEdit*>();
        if (cancel || !line) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        typeText(line, address);
        QTest::keyClick(line, Qt::Key_Return);
    });
    poll.start();
    WindowProbe(window).mnuConnect()->trigger();
    [&] {
        QVERIFY2(answered, "the connect box did not open");
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(title, QStringLiteral("Anslut"));
        QCOMPARE(label, QStringLiteral("Skriv in ett IP att ansluta till:"));
    }();
    return offered;
}

} // namespace nettest
