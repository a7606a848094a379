// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QInputDialog>
#include <QPointer>

class Discovery;
class QListWidget;

// The connect box: the input box for an address, with the games found on
// the local network listed under it while it is open. Choosing one puts its
// address into the input field. The list is hidden while it is empty.
class ConnectBox : public QInputDialog {
    Q_OBJECT
public:
    ConnectBox(Discovery& finder, quint16 port, QWidget* parent);
    ~ConnectBox() override;

    QListWidget* gamesList() const { return games; }

private:
    void showGames();
    void choose();
    // The list by keyboard and screen reader (connect_box_keys.cpp).
    void makeListKeyboardFriendly();
    void selectCurrent();

    QPointer<Discovery> discovery;
    QListWidget* games = nullptr;
};
