// SPDX-License-Identifier: GPL-3.0-or-later
// The About window by keyboard and screen reader.
#include "about/about_window.h"

#include "window/focus_return.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace {

QAccessibleInterface* aboutAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String("AboutWindow") || !qobject_cast<AboutWindow*>(object))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
}

} // namespace

// Made before anything asks for the window's interface: the factory's role is
// kept with the first interface.
void AboutWindow::describeForReader()
{
    QAccessible::installFactory(aboutAccessible);
    setFocusPolicy(Qt::StrongFocus);
    QStringList texts;
    for (const QLabel* label : {lblRubrik, lblText, lblICQ, lblEpost, lblWeb})
        texts << label->text().replace(u'\n', u' ');
    setAccessibleName(windowTitle());
    setAccessibleDescription(texts.join(QStringLiteral(". ")));
}

// The main window is disabled while this one is open, so the keyboard must
// come here; without this a window manager may leave it where it was.
void AboutWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
        setFocus(Qt::ActiveWindowFocusReason);
    });
}

void AboutWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Back to the window that opened this one, which a window manager might not
// choose by itself, and to its input line: the window lost its focus when it
// was disabled.
void AboutWindow::giveFocusBack()
{
    returnFocusTo(opener ? opener->window() : nullptr);
}
