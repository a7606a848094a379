// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/connect_box.h"

#include "discovery/discovery.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

#include <set>

namespace {

constexpr int KeyRole = Qt::UserRole;
constexpr int AddressRole = Qt::UserRole + 1;
constexpr int NameColumn = 0;
constexpr int HostColumn = 1;
constexpr int ListRows = 5;
// Room for a name and its host side by side, in average characters.
constexpr int ListColumns = 44;
// Games that come and go under new names add rows while the box is open;
// beyond this many, the oldest greyed rows make room.
constexpr int MaxRows = 256;

} // namespace

ConnectBox::ConnectBox(Discovery& finder, quint16 port, QWidget* parent)
    : QInputDialog(parent)
    , discovery(&finder)
{
    setInputMode(QInputDialog::TextInput);
    games = new QTreeWidget(this);
    games->setColumnCount(2);
    games->setHeaderHidden(true);
    games->setRootIsDecorated(false);
    games->setItemsExpandable(false);
    games->setSelectionMode(QAbstractItemView::SingleSelection);
    games->setUniformRowHeights(true);
    games->setTextElideMode(Qt::ElideRight);
    games->header()->setStretchLastSection(false);
    games->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    games->header()->setSectionResizeMode(HostColumn, QHeaderView::Fixed);
    games->setFixedHeight(games->fontMetrics().height() * ListRows + 2 * games->frameWidth() + 4);
    games->setMinimumWidth(games->fontMetrics().averageCharWidth() * ListColumns);
    games->hide();
    // QInputDialog lays its label, its field and its buttons out in a column,
    // made when it is first asked for its size; the list goes under the field.
    (void)minimumSizeHint();
    if (auto* column = qobject_cast<QBoxLayout*>(layout()))
        column->insertWidget(2, games);
    if (auto* field = findChild<QLineEdit*>())
        QWidget::setTabOrder(field, games);
    connect(games, &QTreeWidget::itemSelectionChanged, this, &ConnectBox::choose);
    makeListKeyboardFriendly();
    // The row that was double-clicked, whatever the list did meanwhile.
    connect(games, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (!item || !(item->flags() & Qt::ItemIsEnabled))
            return;
        setTextValue(item->data(NameColumn, AddressRole).toString());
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

QTreeWidgetItem* ConnectBox::rowOf(const QString& key) const
{
    for (int row = 0; row < games->topLevelItemCount(); ++row)
        if (games->topLevelItem(row)->data(NameColumn, KeyRole).toString() == key)
            return games->topLevelItem(row);
    return nullptr;
}

void ConnectBox::showGames()
{
    const QSignalBlocker quiet(games);
    std::set<QString> present;
    for (const FoundGame& game : discovery ? discovery->games() : QList<FoundGame>()) {
        present.insert(game.key);
        QTreeWidgetItem* item = rowOf(game.key);
        if (!item) {
            item = new QTreeWidgetItem(games);
            item->setData(NameColumn, KeyRole, game.key);
        }
        item->setText(NameColumn, game.name);
        item->setText(HostColumn, game.host);
        item->setData(NameColumn, AddressRole, game.address);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    }
    for (int row = 0; row < games->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = games->topLevelItem(row);
        if (!present.count(item->data(NameColumn, KeyRole).toString())) {
            item->setFlags(Qt::ItemNeverHasChildren);
            item->setSelected(false);
        }
    }
    dropGoneRows();
    fitColumns();
    games->setVisible(games->topLevelItemCount() > 0);
}

void ConnectBox::dropGoneRows()
{
    for (int row = 0; row < games->topLevelItemCount() && games->topLevelItemCount() > MaxRows;) {
        if (games->topLevelItem(row)->flags() & Qt::ItemIsEnabled)
            ++row;
        else
            delete games->takeTopLevelItem(row);
    }
}

// The host keeps its column, at most half the list wide, however long the
// name; a long name is cut short with an ellipsis instead.
void ConnectBox::fitColumns()
{
    games->resizeColumnToContents(HostColumn);
    games->header()->resizeSection(HostColumn, std::min(games->columnWidth(HostColumn), games->viewport()->width() / 2));
}

void ConnectBox::resizeEvent(QResizeEvent* event)
{
    QInputDialog::resizeEvent(event);
    fitColumns();
}

void ConnectBox::choose()
{
    if (const QTreeWidgetItem* item = games->currentItem();
        item && item->isSelected() && (item->flags() & Qt::ItemIsEnabled))
        setTextValue(item->data(NameColumn, AddressRole).toString());
}
