// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/centring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

// Puts a window's frame in the middle of a screen at once and again after its first show. The
// second pass hangs on an event filter object that is a child of the window and so goes away with
// it. Each pass asks for the screen anew.
void centreOnScreen(QWidget& window, const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = window.frameGeometry().size();
    // The screen's own origin counts when there are several: on a 1920 wide screen starting at x =
    // 1920, an 800 wide frame goes to 1920 + 560 = 2480.
    window.move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

namespace {

// Owned by the window; watches for its first show.
class FirstShowCentring : public QObject {
public:
    FirstShowCentring(QWidget& window, std::function<const QScreen*()> screen)
        : QObject(&window)
        , window(window)
        , screen(std::move(screen))
    {
        window.installEventFilter(this);
    }
    void centre() { centreOnScreen(window, screen()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window && event->type() == QEvent::Show) {
            // Later shows leave the window where the user has put it.
            window.removeEventFilter(this);
            // The filter sees Show before the window handles it, so the frame is measured from the
            // event loop.
            QTimer::singleShot(0, this, [this] {
                if (window.frameGeometry().size() != window.size())
                    centre();
            });
        }
        return false;
    }

private:
    QWidget& window;
    std::function<const QScreen*()> screen;
};

} // namespace

void centreNowAndOnFirstShow(QWidget& window, std::function<const QScreen*()> screen)
{
    (new FirstShowCentring(window, std::move(screen)))->centre();
}
