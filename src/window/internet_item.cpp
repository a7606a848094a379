// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/internet_item.h"

#include "router/internet_play.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

// Adds a checkable menu item and ties it to an InternetPlay object owned by the window. Toggling
// the item opens or closes the port, and the object's signals come back as log lines, clipboard
// text or an unchecked item. Code that unchecks the item blocks its signals meanwhile, so that the
// toggled handler doesn't run again.
QAction* addInternetItem(QMenu& menu, QWidget& window, quint16 port, std::function<bool()> listening,
                         std::function<void(const QString&)> log)
{
    auto* item = menu.addAction(QStringLiteral("Spela via internet"));
    item->setObjectName(QStringLiteral("mnuInternet"));
    item->setCheckable(true);
    auto* play = new InternetPlay(&window);
    QObject::connect(play, &InternetPlay::lineReady, item, log);
    QObject::connect(play, &InternetPlay::addressReady, item, [](const QString& address) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(address);
    });
    QObject::connect(play, &InternetPlay::failed, item, [item] {
        // Without the blocker, unchecking would emit toggled and call play->close() after a
        // failure.
        const QSignalBlocker quiet(item);
        item->setChecked(false);
    });
    // Captured by copy, since the parameters are gone by the time the item is toggled.
    QObject::connect(item, &QAction::toggled, play, [=](bool checked) {
        if (!checked) {
            play->close();
            return;
        }
        if (!listening()) {
            // Nobody could be reached through the port.
            log(routerLogLine({RouterOutcome::NotListening, {}}));
            const QSignalBlocker quiet(item);
            item->setChecked(false);
            return;
        }
        play->open(port);
    });
    return item;
}
