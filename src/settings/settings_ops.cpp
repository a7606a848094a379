// MainWindow's settings: LoadSettings, SaveSettings.

#include "settings/settings_file.h"
#include "window/main_window.h"

void MainWindow::LoadSettings()
{
    const std::optional<QByteArray> bytes = readSettingsFile(state.appPath + QLatin1String(SettingsFileName));
    if (!bytes)
        return;
    const SettingsValues values = parseSettings(*bytes);
    if (values.playerName)
        state.playerName = *values.playerName;
    if (values.peerAddress)
        state.peerAddress = *values.peerAddress;
}

void MainWindow::SaveSettings()
{
    writeSettingsFile(state.appPath + QLatin1String(SettingsFileName),
                      formatSettings(state.playerName, state.peerAddress));
}
