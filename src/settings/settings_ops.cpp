#include "settings/settings_file.h"
#include "window/main_window.h"

namespace {

void applyValues(const std::optional<QByteArray>& bytes, GameState& state)
{
    if (!bytes)
        return;
    const SettingsValues values = ParseSettings(*bytes);
    if (values.playerName)
        state.playerName = *values.playerName;
    if (values.peerAddress)
        state.peerAddress = *values.peerAddress;
}

} // namespace

void MainWindow::LoadSettings()
{
    const SettingsFiles files = FindSettingsFiles(state.appPath);
    // A config.cfg beside the program that takes no save (a link, a copy in a
    // folder of the system) still gives its values until the user's own file
    // holds them.
    if (files.active != files.besideProgram)
        applyValues(ReadSettingsFile(files.besideProgram, CreateMissing::No), state);
    applyValues(ReadSettingsFile(files.active, CreateMissing::Yes), state);
}

void MainWindow::SaveSettings()
{
    WriteSettingsFile(FindSettingsFiles(state.appPath).active, FormatSettings(state.playerName, state.peerAddress));
}
