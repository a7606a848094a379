// SPDX-License-Identifier: GPL-3.0-or-later
// The found-games list by keyboard, as a screen reader user moves on it: the
// list has a name, the item reached is the one chosen (its address goes into
// the field), and Return on the list connects to it.
#include "discovery/connect_box.h"

#include "window/focus_return.h"

#include <QEvent>
#include <QListWidget>

namespace {

// Entering the list with Tab reaches its first game, chosen at once.
class ReachFirstGame : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* list = qobject_cast<QListWidget*>(watched);
        if (list && event->type() == QEvent::FocusIn && list->count() > 0 && !list->currentItem())
            list->setCurrentRow(0);
        return false;
    }
};

} // namespace

void ConnectBox::makeListKeyboardFriendly()
{
    games->setAccessibleName(QStringLiteral("Spel på nätverket"));
    games->installEventFilter(new ReachFirstGame(games));
    connect(games, &QListWidget::currentItemChanged, this, &ConnectBox::selectCurrent);
    // The window the box was opened from has the keyboard again when it closes.
    connect(this, &QDialog::finished, this, [this] { returnFocusTo(parentWidget() ? parentWidget()->window() : nullptr); });
}

// The keys move the current item without always selecting it; the item
// reached is the game chosen.
void ConnectBox::selectCurrent()
{
    if (QListWidgetItem* item = games->currentItem(); item && !item->isSelected())
        item->setSelected(true);
}
