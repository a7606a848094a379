// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/focus_return.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QWindow>
#include <QTimer>
#include <QWidget>

namespace {

class FocusOnActivation : public QObject {
public:
    // Found by its name: the class has no meta-object of its own to cast to.
    static constexpr const char* Name = "plintraFocusOnActivation";

    explicit FocusOnActivation(QWidget* window)
        : QObject(window)
    {
        setObjectName(Name);
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this, window](QWindow* focused) {
            if (!focused || focused != window->windowHandle())
                return;
            // After Qt has given the focus back where it was.
            QTimer::singleShot(0, window, [window] { focusNow(window); });
            deleteLater();
        });
    }

    static void focusNow(QWidget* window)
    {
        window->setFocus(Qt::ActiveWindowFocusReason);
        if (QWidget* focused = window->focusWidget(); focused && QAccessible::isActive()) {
            QAccessibleEvent told(focused, QAccessible::Focus);
            QAccessible::updateAccessibility(&told);
        }
    }
};

} // namespace

void returnFocusTo(QWidget* window)
{
    if (!window || !window->isVisible() || !window->isEnabled())
        return;
    // Qt may count the window as active all along, and then sends no
    // activation.
    if (window->isActiveWindow())
        FocusOnActivation::focusNow(window);
    else if (!window->findChild<QObject*>(QLatin1String(FocusOnActivation::Name), Qt::FindDirectChildrenOnly))
        new FocusOnActivation(window);
    window->activateWindow();
}
