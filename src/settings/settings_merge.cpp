// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_merge.h"

#include "settings/settings_file.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

// Changes one setting without losing the other: the file is read again at each save, the value not
// being saved is taken from it, and the whole is formatted anew. With PeerAddress saved and "NAMN
// Anna" on disk, Anna stays whatever `playerName` says.
QByteArray mergedSettings(QByteArrayView onDisk, SavedValue saved, const QString& playerName,
                          const QString& peerAddress)
{
    const SettingsValues held = parseSettings(onDisk);
    const QString name = saved == SavedValue::PeerAddress ? held.playerName.value_or(playerName) : playerName;
    const QString address = saved == SavedValue::PlayerName ? held.peerAddress.value_or(peerAddress) : peerAddress;
    return formatSettings(name, address);
}

bool saveMergedSettings(const QString& path, SavedValue saved, const QString& playerName, const QString& peerAddress,
                        std::chrono::milliseconds lockWait)
{
    if (path.isEmpty())
        return false;
    // The lock is made in the file's folder, which a first save may have to make.
    QDir().mkpath(QFileInfo(path).path());
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.tryLock(int(lockWait.count()));
    // Read only after the wait for the lock, since a value another copy saved before that would
    // otherwise be overwritten. The lock is held until the function returns, after the write.
    const std::optional<QByteArray> onDisk = readSettingsFile(path, CreateMissing::No);
    return writeSettingsFile(path, mergedSettings(onDisk.value_or(QByteArray()), saved, playerName, peerAddress));
}
