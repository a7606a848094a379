// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

// Which of the two values a save changes. Every copy of the game in one
// folder shares one file: a save changes its own value there and leaves the
// other as the file holds it, whatever this copy thinks it is.
enum class SavedValue { PlayerName, PeerAddress, Both };

// The file's bytes after a save: the value(s) `saved` names as given, the
// other as `onDisk` holds it, or as given where the file holds none.
QByteArray mergedSettings(QByteArrayView onDisk, SavedValue saved, const QString& playerName,
                          const QString& peerAddress);

// How long a save waits for another copy's save to end: a save flushes the
// file to the disk, which on a busy machine takes a second and more.
constexpr std::chrono::milliseconds SettingsLockWait{5000};

// Reads the file at `path`, merges as above and replaces the file, all under
// an advisory lock in a file beside it (its name and ".lock"), so that two
// copies saving at once each keep their value. When the lock cannot be had in
// `lockWait` the save goes ahead without it: a value saved is worth more than
// the other copy's. False when the file could not be written.
bool saveMergedSettings(const QString& path, SavedValue saved, const QString& playerName, const QString& peerAddress,
                        std::chrono::milliseconds lockWait = SettingsLockWait);
