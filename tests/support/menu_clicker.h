// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/window_probe.h"
#include "window/main_window.h"
#include "window/picture_box.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

// Clicks the menu button every so often and times each click until the menu
// is about to show. The clicks are posted through the event queue, as a real
// click comes, so that a busy window answers them late.
class MenuClicker {
public:
    MenuClicker(MainWindow& window, int clickEveryMs)
        : probe(window)
    {
        QObject::connect(probe.mnuMeny(), &QMenu::aboutToShow, &ticker, [this] {
            if (!clickedAt.isValid())
                return;
            worstMs = std::max(worstMs, clickedAt.elapsed());
            ++answered;
            clickedAt.invalidate();
            QTimer::singleShot(0, probe.mnuMeny(), &QMenu::hide);
        });
        ticker.setInterval(clickEveryMs);
        QObject::connect(&ticker, &QTimer::timeout, [this] { click(); });
    }
    void start()
    {
        ticker.start();
        click();
    }
    void stop()
    {
        ticker.stop();
        if (clickedAt.isValid())  // a click left unanswered
            worstMs = std::max(worstMs, clickedAt.elapsed());
        clickedAt.invalidate();
    }

    qint64 worstMs = 0;
    int answered = 0;

private:
    void click()
    {
        if (clickedAt.isValid())
            return;  // the last click is still waiting
        PictureBox* button = probe.pctMeny();
        const QPointF inside(button->width() / 2.0, button->height() / 2.0);
        const QPointF global = button->mapToGlobal(inside);
        clickedAt.start();
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, inside, global, Qt::LeftButton,
                                                             Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, inside, global,
                                                             Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }

    WindowProbe probe;
    QTimer ticker;
    QElapsedTimer clickedAt;
};
