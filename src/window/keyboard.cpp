// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/main_window.h"
#include "window/board_accessible.h"
#include "window/log_view.h"
#include "window/picture_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>

#include <algorithm>

void MainWindow::setUpKeyboard()
{
    // Tab runs from the input line to the menu button, the board and the log,
    // and back to the input line; a click on either leaves the keyboard where it was,
    // on the input line (keyboardEvent).
    for (QWidget* box : {static_cast<QWidget*>(pctMeny), static_cast<QWidget*>(pctBild)}) {
        box->setFocusPolicy(Qt::TabFocus);
        box->installEventFilter(this);
    }
    setTabOrder(txtInput, pctMeny);
    setTabOrder(pctMeny, pctBild);
    // The log last, read-only, its lines read with the arrow keys.
    txtOutput->setFocusPolicy(Qt::StrongFocus);
    txtOutput->setTabChangesFocus(true);
    txtOutput->installEventFilter(this);
    setTabOrder(pctBild, txtOutput);
    pctMeny->setFocusOutline(QRect(QPoint(0, 0), pctMeny->backingImage().size()));
    pctBild->setFocusOutline(QRect(boardCursor.x * TileSize, boardCursor.y * TileSize, TileSize, TileSize));

    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, &MainWindow::openMenuFromKeyboard);
}

bool MainWindow::keyboardEvent(QObject* watched, QEvent* event)
{
    // Escape leaves the log for the input line too; its other keys are its own.
    if (watched == txtOutput) {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        txtInput->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (watched != pctMeny && watched != pctBild)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        txtInput->setFocus(Qt::MouseFocusReason);
        return false;
    case QEvent::FocusIn:
        if (watched == pctBild && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason
            && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
            // Each visit starts where the last stone went, or in the middle.
            boardCursor = game.state().lastMoveValue != EmptyCell ? game.state().lastMove : Cell{BoardSize / 2, BoardSize / 2};
            moveBoardCursor(0, 0);
        }
        return false;
    case QEvent::KeyPress: {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (key.key() == Qt::Key_Escape) {
            txtInput->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return watched == pctMeny ? menuButtonKey(key) : boardKey(key);
    }
    default:
        return false;
    }
}

bool MainWindow::menuButtonKey(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Menu:
        openMenuFromKeyboard();
        return true;
    default:
        return false;
    }
}

bool MainWindow::boardKey(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Left: moveBoardCursor(-1, 0); return true;
    case Qt::Key_Right: moveBoardCursor(1, 0); return true;
    case Qt::Key_Up: moveBoardCursor(0, -1); return true;
    case Qt::Key_Down: moveBoardCursor(0, 1); return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Exactly what a left click on the middle of the cell does.
        pctBildMouseDown(Qt::LeftButton, QPoint(boardCursor.x * TileSize + TileSize / 2,
                                                boardCursor.y * TileSize + TileSize / 2));
        return true;
    default:
        return false;
    }
}

void MainWindow::openMenuFromKeyboard()
{
    mnuMeny->popup(pctMeny->mapToGlobal(QPoint(0, 0)));
    mnuMeny->setActiveAction(mnuConnect);
}

void MainWindow::moveBoardCursor(int dx, int dy)
{
    boardCursor.x = std::uint8_t(std::clamp(boardCursor.x + dx, 0, BoardSize - 1));
    boardCursor.y = std::uint8_t(std::clamp(boardCursor.y + dy, 0, BoardSize - 1));
    pctBild->setFocusOutline(QRect(boardCursor.x * TileSize, boardCursor.y * TileSize, TileSize, TileSize));
    if (boardSpeech)
        boardSpeech->cursorMoved();
    describeBoardSoon();
}
