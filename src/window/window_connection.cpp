// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow's connection: StartListening, ConnectToPeer, SendMessage, receiveBytes and the mnuConnect, mnuDisconnect and sckUser handlers.

#include "discovery/connect_box.h"
#include "discovery/discovery.h"
#include "net/backlog_slice.h"
#include "net/connection_defaults.h"
#include "net/game_socket.h"
#include "router/internet_text.h"
#include "text/visible_text.h"
#include "window/log_view.h"
#include "window/main_window.h"
#include "window/nested_events.h"

#include <QInputDialog>
#include <QTime>

void MainWindow::StartListening()
{
    sckUser->Close();
    if (sckUser->Listen(windowOptions.port)) {
        discovery->announce(instanceName(game.state().playerName), windowOptions.port);
        return;
    }
    discovery->withdraw();
    setWindowTitle(QStringLiteral("Err ") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void MainWindow::ConnectToPeer()
{
    AppendLog(QStringLiteral("Ansluter: ") + viewState.peerAddress + QStringLiteral("..."));
    SetStatus(QStringLiteral("Ansluter till ") + visibleText(viewState.peerAddress) + QStringLiteral("…"));
    sckUser->Close();
    discovery->withdraw();
    game.connecting();
    const ConnectTarget target = parseConnectTarget(viewState.peerAddress, windowOptions.port);
    sckUser->Connect(target.host, target.port);
}

void MainWindow::SendMessage(const Message& message)
{
    game.SendMessage(message);
}

void MainWindow::mnuConnectClick()
{
    auto* dialog = new ConnectBox(*discovery, windowOptions.port, this);
    connectDialog = dialog;
    dialog->setWindowTitle(QStringLiteral("Anslut"));
    dialog->setLabelText(QStringLiteral("Skriv in ett IP att ansluta till:"));
    dialog->setOkButtonText(QStringLiteral("OK"));
    dialog->setCancelButtonText(QStringLiteral("Avbryt"));
    dialog->setTextValue(viewState.peerAddress.isEmpty() ? QString::fromLatin1(DefaultPeerHost)
                                                           : viewState.peerAddress);
    int result = QDialog::Rejected;
    {
        NestedEvents nested(*this);
        result = dialog->exec();
    }
    const QString text = result == QDialog::Accepted ? dialog->textValue() : QString();
    delete dialog;
    if (viewState.unloading || text.isEmpty())
        return;
    viewState.peerAddress = text;
    SaveSettings(SavedValue::PeerAddress);
    ConnectToPeer();
}

void MainWindow::mnuDisconnectClick()
{
    // A connect under way is given up: the window is then closed, as when it
    // only listened, and no longer says that it connects.
    if (sckUser->isConnecting())
        SetStatus(QString());
    sckUser->Close();
    discovery->withdraw();
    if (game.disconnect())
        PlayAnimation(QStringLiteral("start.flm"));
}

void MainWindow::sckUserConnectionRequest()
{
    sckUser->Close();
    discovery->withdraw();
    sckUser->Accept();
    askForAttention();
    // The game's start runs events inside itself before its first message.
    NestedEvents nested(*this);
    game.connectedAsHost();
}

void MainWindow::sckUserConnect()
{
    SetStatus(QString());  // no longer "Ansluter till ..."
    game.connectedAsGuest();
    askForAttention();
}

namespace {

// The most of a backlog of moves and restarts handled in one turn of the
// event loop; the socket raises its DataArrival again for the rest.
constexpr qsizetype BacklogSliceBytes = 1024;

} // namespace

void MainWindow::sckUserDataArrival()
{
    // A partner's flood of chat costs only a share of a core: its lines wait
    // in the socket while the log has a frame's worth to show.
    if (txtOutput->isBacklogged())
        return;
    std::optional<qsizetype> slice;
    if (sckUser->bytesWaiting() > BacklogSliceBytes)
        slice = backlogSliceLength(sckUser->PeekData(BacklogSliceBytes), game.heldBytes(), BacklogSliceBytes);
    sckUser->holdSends();
    receiveBytes(sckUser->GetData(slice.value_or(-1)));
    sckUser->releaseSends();
}

void MainWindow::receiveBytes(QByteArrayView bytes)
{
    game.receiveBytes(bytes);
}

void MainWindow::sckUserClose()
{
    game.connectionLost();
    PlayAnimation(QStringLiteral("start.flm"));
    if (viewState.unloading)
        return;
    sckUser->Close();
    StartListening();
}

void MainWindow::sckUserError()
{
    game.connectionLost();
    sckUser->Close();
    StartListening();
}
