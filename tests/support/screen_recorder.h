// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board as the player sees it: the screen read back after every paint
// that reaches it, repeats of the same picture merged. It is read from the
// window system, not from the backing image, which may already hold what the
// next refresh is to show.

#include "board/cell.h"
#include "support/window_probe.h"
#include "window/main_window.h"
#include "window/picture_box.h"

#include <QEvent>
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QScreen>

#include <vector>

class ScreenRecorder : public QObject {
public:
    explicit ScreenRecorder(MainWindow& window)
        : window(window)
    {
        WindowProbe(window).pctBild()->installEventFilter(this);
        record();
    }
    ~ScreenRecorder() override
    {
        if (WindowProbe(window).pctBild())
            WindowProbe(window).pctBild()->removeEventFilter(this);
    }

    // The board pictures shown, from the one at the start.
    const std::vector<QImage>& pictures() const { return shown; }
    // Keeps only the picture shown now.
    void forget() { shown.erase(shown.begin(), shown.end() - 1); }
    // How many paints of the board have been looked at, changed or not.
    int paintsSeen() const { return paints; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Read once the paint is on the screen.
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(this, &ScreenRecorder::record, Qt::QueuedConnection);
        return false;
    }

private:
    void record()
    {
        const QPoint origin = WindowProbe(window).pctBild()->mapTo(&window, QPoint(0, 0));
        const QImage screen = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage board = screen.copy(QRect(origin, QSize(BoardPixels, BoardPixels)));
        if (shown.empty() || shown.back() != board)
            shown.push_back(board);
        ++paints;
    }

    MainWindow& window;
    std::vector<QImage> shown;
    int paints = -1;  // the look at the start is no paint
};
