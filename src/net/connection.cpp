#include "net/connection_defaults.h"
#include "net/game_socket.h"
#include "window/main_window.h"
#include "window/nested_events.h"

#include <QInputDialog>
#include <QTime>
#include <QCoreApplication>
#include <QTimer>

void MainWindow::StartListening()
{
    sckUser->Close();
    if (!sckUser->Listen(windowOptions.port))
        setWindowTitle(QStringLiteral("Err ") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void MainWindow::ConnectToPeer()
{
    AppendLog(QStringLiteral("Ansluter: ") + state.peerAddress + QStringLiteral("..."));
    sckUser->Close();
    receiver.Clear();
    sckUser->Connect(state.peerAddress, windowOptions.port);
}

void MainWindow::SendMessage(const Message& message)
{
    if (sckUser->IsConnected())
        sckUser->SendData(EncodeMessage(message));
    else
        state.connected = false;
}

void MainWindow::mnuConnectClick()
{
    auto* dialog = new QInputDialog(this);
    connectDialog = dialog;
    dialog->setWindowTitle(QStringLiteral("Anslut"));
    dialog->setLabelText(QStringLiteral("Skriv in ett IP att ansluta till:"));
    dialog->setOkButtonText(QStringLiteral("OK"));
    dialog->setCancelButtonText(QStringLiteral("Avbryt"));
    dialog->setTextValue(state.peerAddress.isEmpty() ? QString::fromLatin1(DefaultPeerHost) : state.peerAddress);
    int result = QDialog::Rejected;
    {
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
    if (state.connected) {
        state.connected = false;
        PlayAnimation(QStringLiteral("start.flm"));
    }
}

void MainWindow::sckUserConnectionRequest()
{
    state.stopAnimation = true;
    sckUser->Close();
    sckUser->Accept();
    receiver.Clear();
    state.isHost = true;
    state.connected = true;
    StartGameAsHost();
}

void MainWindow::sckUserConnect()
{
    state.stopAnimation = true;
    state.isHost = false;
    state.connected = true;
}

void MainWindow::sckUserDataArrival()
{
    ReceiveBytes(sckUser->GetData());
}

void MainWindow::ReceiveBytes(QByteArrayView bytes)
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
