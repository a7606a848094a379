// MainWindow's connection: StartListening, ConnectToPeer, SendMessage, receiveBytes and the mnuConnect, mnuDisconnect and sckUser handlers.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "discovery/connect_box.h"
#include "discovery/discovery.h"
#include "net/backlog_slice.h"
#include "net/connection_defaults.h"
#include "net/game_socket.h"
#include "router/internet_text.h"
#include "window/main_window.h"
#include "window/nested_events.h"

#include <QInputDialog>
#include <QTime>
#include <QCoreApplication>
#include <QTimer>

// Takes the window's socket through listening, connecting and playing. An incoming partner makes
// this side the host, while connecting out makes it the guest. Received bytes pass through
// receiver, which turns them into messages for HandleMessage. A lost connection resets the game
// and, unless the window is unloading, listens again. The window is announced to discovery only
// once the port is open.
void MainWindow::StartListening()
{
    sckUser->Close();
    if (sckUser->Listen(windowOptions.port)) {
        discovery->announce(instanceName(state.playerName), windowOptions.port);
        return;
    }
    discovery->withdraw();
    setWindowTitle(QStringLiteral("Err ") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void MainWindow::ConnectToPeer()
{
    AppendLog(QStringLiteral("Ansluter: ") + state.peerAddress + QStringLiteral("..."));
    sckUser->Close();
    discovery->withdraw();
    // Part of a message left from an earlier partner must not be joined to the new one's first
    // bytes.
    receiver.clear();
    const ConnectTarget target = parseConnectTarget(state.peerAddress, windowOptions.port);
    sckUser->Connect(target.host, target.port);
}

void MainWindow::SendMessage(const Message& message)
{
    if (sckUser->isConnected())
        sckUser->SendData(EncodeMessage(message));
    else
        state.connected = false;
}

void MainWindow::mnuConnectClick()
{
    auto* dialog = new ConnectBox(*discovery, windowOptions.port, this);
    connectDialog = dialog;
    dialog->setWindowTitle(QStringLiteral("Anslut"));
    dialog->setLabelText(QStringLiteral("Skriv in ett IP att ansluta till:"));
    dialog->setOkButtonText(QStringLiteral("OK"));
    dialog->setCancelButtonText(QStringLiteral("Avbryt"));
    dialog->setTextValue(state.peerAddress.isEmpty() ? QString::fromLatin1(DefaultPeerHost) : state.peerAddress);
    int result = QDialog::Rejected;
    {
        // exec() runs an event loop of its own, so socket events and even the window's closing can
        // happen before it returns; hence the check of state.unloading below.
        NestedEvents nested(*this);
        result = dialog->exec();
    }
    const QString text = result == QDialog::Accepted ? dialog->textValue() : QString();
    delete dialog;
    if (state.unloading || text.isEmpty())
        return;
    state.peerAddress = text;
    SaveSettings();
    ConnectToPeer();
}

void MainWindow::mnuDisconnectClick()
{
    sckUser->Close();
    discovery->withdraw();
    // A local Close() raises no closed(), so sckUserClose does not run and the flag is put right
    // here.
    if (state.connected) {
        state.connected = false;
        PlayAnimation(QStringLiteral("start.flm"));
    }
}

void MainWindow::sckUserConnectionRequest()
{
    state.stopAnimation = true;
    // Ends listening and any connect under way; the announced partner survives Close() and is
    // taken by Accept().
    sckUser->Close();
    discovery->withdraw();
    sckUser->Accept();
    receiver.clear();
    state.isHost = true;
    state.connected = true;
    // Comes last, so that the game starts with the connection accepted and the host and connected
    // flags set.
    startGameAsHost();
}

void MainWindow::sckUserConnect()
{
    state.stopAnimation = true;
    state.isHost = false;
    state.connected = true;
}

namespace {

// The most of a backlog of moves and restarts handled in one turn of the
// event loop; the socket raises its DataArrival again for the rest.
constexpr qsizetype BacklogSliceBytes = 1024;

} // namespace

void MainWindow::sckUserDataArrival()
{
    std::optional<qsizetype> slice;
    // A large backlog is read in slices so the window stays responsive. With 3000 bytes of whole
    // 3-byte moves and none held, the 1024 peeked bytes are cut at 1023, after 341 moves, and the
    // socket raises the event again for the rest. Without a slice, -1 reads everything.
    if (sckUser->bytesWaiting() > BacklogSliceBytes)
        slice = backlogSliceLength(sckUser->PeekData(BacklogSliceBytes), receiver.heldBytes(), BacklogSliceBytes);
    // Replies sent while the messages are handled gather into one write.
    sckUser->holdSends();
    receiveBytes(sckUser->GetData(slice.value_or(-1)));
    sckUser->releaseSends();
}

void MainWindow::receiveBytes(QByteArrayView bytes)
{
    for (const Message& message : receiver.Feed(bytes))
        HandleMessage(message);
}

void MainWindow::resetAfterConnectionLost()
{
    tmrBlink->stop();
    ClearBoard();
    SetStatus(QString());
    state.isHost = false;
    AppendLog(QStringLiteral("Ej ansluten."));
    state.connected = false;
}

void MainWindow::sckUserClose()
{
    resetAfterConnectionLost();
    PlayAnimation(QStringLiteral("start.flm"));
    // A window on its way out must not open the port again.
    if (state.unloading)
        return;
    sckUser->Close();
    StartListening();
}

void MainWindow::sckUserError()
{
    resetAfterConnectionLost();
    sckUser->Close();
    StartListening();
}
