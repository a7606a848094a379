// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/announcer.h"

#include <QAccessibleWidget>
#include <QTimer>

// Collects messages in `pending` until a zero-interval timer fires, then shows them as one
// accessible name. The widget starts hidden and takes neither focus nor mouse, so it does not get
// in the way of the window it lies on.
Announcer::Announcer(QWidget* parent)
    : QWidget(parent)
{
    QAccessible::installFactory(accessible);
    setObjectName(QStringLiteral("announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(0, 0, 1, 1);
    sayer = new QTimer(this);
    sayer->setSingleShot(true);
    sayer->setInterval(0);
    connect(sayer, &QTimer::timeout, this, &Announcer::say);
    hide();
}

QAccessibleInterface* Announcer::accessible(const QString& className, QObject* object)
{
    if (className != QLatin1String("Announcer") || !qobject_cast<Announcer*>(object))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
}

void Announcer::announce(const QString& message)
{
    const QString text = message.trimmed();
    // A text already waiting is dropped, so two equal calls before the timer fires are said once.
    if (text.isEmpty() || pending.contains(text))
        return;
    pending << text;
    sayer->start();
}

// A screen reader reads a notification when it appears; hidden first, so
// that the same message said twice is heard twice.
void Announcer::say()
{
    QString message = pending.join(QStringLiteral(". "));
    pending.clear();
    hide();
    setAccessibleName(message);
    // Under a hidden parent the widget stays hidden, but the name is set all the same, so
    // lastMessage still answers.
    if (parentWidget() && parentWidget()->isVisible())
        show();
}
