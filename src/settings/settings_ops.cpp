// MainWindow's settings: LoadSettings, SaveSettings.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/settings_file.h"
#include "settings/settings_merge.h"
#include "window/main_window.h"

namespace {

void applyValues(const std::optional<QByteArray>& bytes, GameState& state)
{
    if (!bytes)
        return;
    const SettingsValues values = parseSettings(*bytes);
    if (values.playerName)
        state.playerName = *values.playerName;
    if (values.peerAddress)
        state.peerAddress = *values.peerAddress;
}

} // namespace

void MainWindow::LoadSettings()
{
    const SettingsFiles files = findSettingsFiles(state.appPath);
    // A config.cfg beside the program that takes no save (a link, a copy in a
    // folder of the system) still gives its values until the user's own file
    // holds them.
    if (files.active != files.besideProgram)
        applyValues(readSettingsFile(files.besideProgram, CreateMissing::No), state);
    applyValues(readSettingsFile(files.active, CreateMissing::Yes), state);
}

void MainWindow::SaveSettings(SavedValue changed)
{
    saveMergedSettings(findSettingsFiles(state.appPath).active, changed, state.playerName, state.peerAddress);
}
