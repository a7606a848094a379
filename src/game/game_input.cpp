// SPDX-License-Identifier: GPL-3.0-or-later
// The game's side of the input line: chat and the slash commands.
#include "game/game.h"

#include "input/slash_command.h"

// Splits what the player enters into commands, run here, and chat, which goes out only while
// connected. classifyLine picks the path and RunCommand acts on what parseSlashCommand makes of
// the text. Chat carries the player's name in front before it is sent, since the receiving side
// shows the line as it comes and adds no name.
void Game::lineTyped(const QString& line)
{
    const TypedLine typed = classifyLine(line);
    if (typed.kind == LineKind::Command) {
        RunCommand(typed.text);
        return;
    }
    if (!gameState.connected)
        return;
    const QString chatLine = gameState.playerName + QStringLiteral("> ") + typed.text;
    SendMessage(Chat{chatLine});
    view.chatSent(chatLine);
}

void Game::RunCommand(const QString& text)
{
    const SlashCommand command = parseSlashCommand(text);
    switch (command.kind) {
    case CommandKind::Name:
        if (command.argument.isEmpty()) {
            view.logLine(QStringLiteral("Ditt namn är: ") + gameState.playerName);
        } else {
            // Nothing is sent here: a connected partner meets the new name in the next chat line
            // or hello.
            gameState.playerName = command.argument;
            view.nameChanged(gameState.playerName);
            view.settingsChanged();
            view.logLine(QStringLiteral("Ditt namn är nu ") + gameState.playerName);
        }
        break;
    case CommandKind::Highlight:
        if (gameState.connected) {
            gameState.highlightTicks = 0;
            view.highlightStarted();
        }
        break;
    case CommandKind::Unknown:
        break;
    }
}

void Game::setPlayerName(const QString& name)
{
    gameState.playerName = name;
}
