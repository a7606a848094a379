// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow's settings: LoadSettings, SaveSettings.

#include "settings/settings_file.h"
#include "settings/settings_merge.h"
#include "window/main_window.h"

namespace {

void applyValues(const std::optional<QByteArray>& bytes, Game& game, WindowState& state)
{
    if (!bytes)
        return;
    const SettingsValues values = parseSettings(*bytes);
    if (values.playerName)
        game.setPlayerName(*values.playerName);
    if (values.peerAddress)
        state.peerAddress = *values.peerAddress;
}

} // namespace

void MainWindow::LoadSettings()
{
    const SettingsFiles files = findSettingsFiles(viewState.appPath);
    // A config.cfg beside the program that takes no save (a link, a copy in a
    // folder of the system) still gives its values until the user's own file
    // holds them.
    if (files.active != files.besideProgram)
        applyValues(readSettingsFile(files.besideProgram, CreateMissing::No), game, viewState);
    applyValues(readSettingsFile(files.active, CreateMissing::Yes), game, viewState);
}

void MainWindow::SaveSettings(SavedValue changed)
{
    saveMergedSettings(findSettingsFiles(viewState.appPath).active, changed, game.state().playerName,
                       viewState.peerAddress);
}
