// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/connect_box.h"

#include "discovery/discovery.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QListWidget>

namespace {

constexpr int AddressRole = Qt::UserRole;
constexpr int ListRows = 5;

} // namespace

ConnectBox::ConnectBox(Discovery& finder, quint16 port, QWidget* parent)
    : QInputDialog(parent)
    , discovery(&finder)
{
    setInputMode(QInputDialog::TextInput);
    games = new QListWidget(this);
    games->setSelectionMode(QAbstractItemView::SingleSelection);
    games->setUniformItemSizes(true);
    games->setFixedHeight(games->fontMetrics().height() * ListRows + 2 * games->frameWidth() + 4);
    games->hide();
    // QInputDialog lays its label, its field and its buttons out in a column,
    // made when it is first asked for its size; the list goes under the field.
    (void)minimumSizeHint();
    if (auto* column = qobject_cast<QBoxLayout*>(layout()))
        column->insertWidget(2, games);
    if (auto* field = findChild<QLineEdit*>())
        QWidget::setTabOrder(field, games);
    connect(games, &QListWidget::itemSelectionChanged, this, &ConnectBox::choose);
    makeListKeyboardFriendly();
    connect(games, &QListWidget::itemActivated, this, [this] {
        choose();
        accept();
    });
    connect(&finder, &Discovery::gamesChanged, this, &ConnectBox::showGames);
    finder.startBrowsing(port);
    showGames();
}

ConnectBox::~ConnectBox()
{
    if (discovery)
        discovery->stopBrowsing();
}

void ConnectBox::showGames()
{
    const QString chosen = games->currentItem() ? games->currentItem()->data(AddressRole).toString() : QString();
    const QSignalBlocker quiet(games);
    games->clear();
    for (const FoundGame& game : discovery ? discovery->games() : QList<FoundGame>()) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(game.name, game.host), games);
        item->setData(AddressRole, game.address);
        if (!chosen.isEmpty() && game.address == chosen)
            games->setCurrentItem(item);
    }
    games->setVisible(games->count() > 0);
}

void ConnectBox::choose()
{
    if (const QListWidgetItem* item = games->currentItem(); item && item->isSelected())
        setTextValue(item->data(AddressRole).toString());
}
