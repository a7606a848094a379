// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow as its game's view: what the game asks, done to the controls, the timers and the socket.
#include "discovery/discovery.h"
#include "net/game_socket.h"
#include "window/log_view.h"
#include "window/main_window.h"
#include "window/nested_events.h"
#include "window/picture_box.h"

#include <QCoreApplication>
#include <QTimer>

bool MainWindow::send(const QByteArray& bytes)
{
    if (!sckUser->isConnected())
        return false;
    sckUser->SendData(bytes);
    return true;
}

void MainWindow::statusChanged(const QString& text)
{
    SetStatus(text);
}

void MainWindow::logLine(const QString& text)
{
    AppendLog(text);
}

void MainWindow::boardCleared()
{
    // The empty tiles cover the whole picture: no background shows between them.
    pctBild->copyImage(emptyBoard);
    pctBild->refresh();
}

void MainWindow::cellDrawn(Cell cell, CellValue value)
{
    DrawCell(cell.x, cell.y, value);
}

void MainWindow::boardRefreshed()
{
    pctBild->refresh();
}

void MainWindow::chatReceived(const QString& text)
{
    AppendLog(text);
    askForAttention();
}

void MainWindow::chatSent(const QString& text)
{
    txtOutput->appendLine(text);
}

void MainWindow::partnerMoved(Cell cell)
{
    announcePartnerStone(cell);
    if (isMinimized())
        showNormal();
    askForAttention();
}

void MainWindow::blinkStarted()
{
    tmrBlink->start();
}

void MainWindow::blinkStopped()
{
    tmrBlink->stop();
}

void MainWindow::highlightStarted()
{
    tmrBsenast->start();
}

void MainWindow::highlightStopped()
{
    tmrBsenast->stop();
}

void MainWindow::introStopped()
{
    viewState.stopAnimation = true;
}

void MainWindow::nameChanged(const QString& name)
{
    discovery->rename(instanceName(name));
}

// The one setting the game changes is the player's name.
void MainWindow::settingsChanged()
{
    SaveSettings(SavedValue::PlayerName);
}

void MainWindow::processPendingEvents()
{
    NestedEvents nested(*this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
