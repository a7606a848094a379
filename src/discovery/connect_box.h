// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QInputDialog>
#include <QPointer>

class Discovery;
class QTreeWidget;
class QTreeWidgetItem;

// The connect box: the input box for an address, with the games found on
// the local network listed under it while it is open, a game's name in one
// column and its host in the other. Choosing one puts its address into the
// input field. The list is hidden while it is empty.
//
// Rows stay where they are while the box is open, so that what is clicked
// is what was looked at: a new game is added at the end, and a game that
// goes is greyed out and can no longer be chosen.
class ConnectBox : public QInputDialog {
    Q_OBJECT
public:
    ConnectBox(Discovery& finder, quint16 port, QWidget* parent);
    ~ConnectBox() override;

    QTreeWidget* gamesList() const { return games; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showGames();
    QTreeWidgetItem* rowOf(const QString& key) const;
    void dropGoneRows();
    void fitColumns();
    void choose();
    // The list by keyboard and screen reader (connect_box_keys.cpp).
    void makeListKeyboardFriendly();
    void selectCurrent();

    QPointer<Discovery> discovery;
    QTreeWidget* games = nullptr;
};
