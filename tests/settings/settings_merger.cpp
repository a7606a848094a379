// SPDX-License-Identifier: GPL-3.0-or-later
// One copy of the game saving one of its values over and over, as a copy in
// the same folder as another would: "settings_merger name|address COUNT PATH"
// saves "<key> 0", "<key> 1", ... and after each save reads the file back.
// Another copy saves only the other value, so the file must always hold this
// copy's latest one; the exit code is 1 when it once did not.
#include "settings/settings_file.h"
#include "settings/settings_merge.h"
#include "support/file_bytes.h"

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    if (argc != 4)
        return 2;
    const bool name = std::strcmp(argv[1], "name") == 0;
    const int count = QByteArray(argv[2]).toInt();
    const QString path = QString::fromLocal8Bit(argv[3]);
    int lost = 0;
    for (int i = 0; i < count; ++i) {
        const QString value = QStringLiteral("%1 %2").arg(QString::fromLatin1(argv[1])).arg(i);
        if (name)
            saveMergedSettings(path, SavedValue::PlayerName, value, QStringLiteral("fel"));
        else
            saveMergedSettings(path, SavedValue::PeerAddress, QStringLiteral("fel"), value);
        const SettingsValues held = parseSettings(readFileBytes(path));
        if ((name ? held.playerName : held.peerAddress) != value)
            ++lost;
    }
    std::printf("%d of %d saves lost\n", lost, count);
    return lost == 0 ? 0 : 1;
}
