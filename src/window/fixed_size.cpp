// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/fixed_size.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates SizedByCompositor = Qt::WindowMaximized | Qt::WindowFullScreen;

class WaylandFixedSize : public QObject {
public:
    WaylandFixedSize(QWidget& window, QSize size)
        : QObject(&window)
        , window(window)
        , size(size)
    {
        window.installEventFilter(this);
        if (window.windowHandle())
            watch(window.windowHandle());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &window)
            return false;
        if (event->type() == QEvent::PlatformSurface || event->type() == QEvent::Show) {
            if (window.windowHandle() && window.windowHandle() != watchedWindow)
                watch(window.windowHandle());
        } else if (event->type() == QEvent::WindowStateChange) {
            // The state the compositor has configured: back to normal, the
            // surface may take the fixed size again.
            if (!(window.windowState() & SizedByCompositor))
                window.setFixedSize(size);
        }
        return false;
    }

private:
    void watch(QWindow* handle)
    {
        watchedWindow = handle;
        // Emitted when the window asks for the state, before the compositor
        // answers with the size it must then take.
        connect(handle, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            if (state & SizedByCompositor) {
                window.setMinimumSize(0, 0);
                window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            }
        });
    }

    QWidget& window;
    QSize size;
    QPointer<QWindow> watchedWindow;
};

} // namespace

void setFixedWindowSize(QWidget& window, QSize size)
{
    window.setFixedSize(size);
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        new WaylandFixedSize(window, size);
}
