// MainWindow's input line: txtInputEnter, RunCommand.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "discovery/discovery.h"
#include "input/slash_command.h"
#include "net/message_codec.h"
#include "window/main_window.h"

#include <QLineEdit>
#include <QTimer>

// Handles Enter in the window's input line: the text is taken, the field emptied, and the line
// either run as a command or sent as chat. RunCommand changes the window's own state and passes a
// new name on to discovery and the saved settings. Chat typed without a connection is dropped,
// though the field is already cleared.
void MainWindow::txtInputEnter()
{
    if (txtInput->text().isEmpty())
        return;
    // Copied before clear(), which would otherwise empty the text still to be handled.
    const QString line = txtInput->text();
    txtInput->clear();
    const TypedLine typed = classifyLine(line);
    if (typed.kind == LineKind::Command) {
        RunCommand(typed.text);
        return;
    }
    if (!state.connected)
        return;
    const QString chatLine = state.playerName + QStringLiteral("> ") + typed.text;
    SendMessage(Chat{chatLine});
    AppendLog(chatLine);
}

void MainWindow::RunCommand(const QString& text)
{
    const SlashCommand command = parseSlashCommand(text);
    switch (command.kind) {
    case CommandKind::Name:
        if (command.argument.isEmpty()) {
            AppendLog(QStringLiteral("Ditt namn är: ") + state.playerName);
        } else {
            state.playerName = command.argument;
            // The name must be stored first, as the announced instance name is built from it.
            discovery->rename(instanceName(state.playerName));
            SaveSettings(SavedValue::PlayerName);
            AppendLog(QStringLiteral("Ditt namn är nu ") + state.playerName);
        }
        break;
    case CommandKind::Highlight:
        if (state.connected) {
            state.highlightTicks = 0;
            tmrBsenast->start();
        }
        break;
    case CommandKind::Unknown:
        break;
    }
}
