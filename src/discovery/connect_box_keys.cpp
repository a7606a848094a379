// SPDX-License-Identifier: GPL-3.0-or-later
// The found-games list by keyboard, as a screen reader user moves on it: the
// list has a name, the item reached is the one chosen (its address goes into
// the field), and Return on the list connects to it.
#include "discovery/connect_box.h"

#include "window/focus_return.h"

#include <QFocusEvent>
#include <QTreeWidget>

namespace {

// Entering the list with Tab reaches its first game, chosen at once.
class ReachFirstGame : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* list = qobject_cast<QTreeWidget*>(watched);
        if (!list || event->type() != QEvent::FocusIn || list->currentItem())
            return false;
        // A click chooses its own row, or none on a greyed one.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return false;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            if (QTreeWidgetItem* item = list->topLevelItem(row); item->flags() & Qt::ItemIsEnabled) {
                list->setCurrentItem(item);
                break;
            }
        }
        return false;
    }
};

} // namespace

void ConnectBox::makeListKeyboardFriendly()
{
    games->setAccessibleName(QStringLiteral("Spel på nätverket"));
    games->installEventFilter(new ReachFirstGame(games));
    connect(games, &QTreeWidget::currentItemChanged, this, &ConnectBox::selectCurrent);
    // The window the box was opened from has the keyboard again when it closes.
    connect(this, &QDialog::finished, this, [this] { returnFocusTo(parentWidget() ? parentWidget()->window() : nullptr); });
}

// The keys move the current item without always selecting it; the item
// reached is the game chosen.
void ConnectBox::selectCurrent()
{
    if (QTreeWidgetItem* item = games->currentItem();
        item && (item->flags() & Qt::ItemIsEnabled) && !item->isSelected())
        item->setSelected(true);
}
