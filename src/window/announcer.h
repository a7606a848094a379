// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QStringList>
#include <QWidget>

class QTimer;

// Says a game event through the screen reader without taking the focus: a
// one-pixel widget that a screen reader knows as a notification, shown again
// with the message as its name. What is announced during one turn of the
// event loop is said as one message.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);

    void announce(const QString& message);
    // What was announced last, as the screen reader was given it.
    QString lastMessage() const { return accessibleName(); }

    // Made known to Qt when the first announcer is created.
    static QAccessibleInterface* accessible(const QString& className, QObject* object);

private:
    void say();

    QStringList pending;
    QTimer* sayer = nullptr;
};
