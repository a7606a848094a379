// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the network tests share: game windows in folders of their own, the
// blink of the winning line, clicks, typing and the connect box.

#include "board/tiles.h"
#include "support/board_probe.h"
#include "support/port_block.h"
#include "support/test_window.h"
#include "support/wire.h"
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

using Player = TestWindow;

inline QString lastLogLine(const MainWindow& window)
{
    return window.logText().split(QStringLiteral("\r\n")).last();
}

inline QString status(MainWindow& window)
{
    return WindowProbe(window).lblStatus()->text();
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
