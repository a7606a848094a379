// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The two values the program keeps in "config.cfg".
struct SettingsValues {
    std::optional<QString> playerName;
    std::optional<QString> peerAddress;
};

constexpr const char* SettingsFileName = "config.cfg";

// The file's bytes: a header line with the version, "NAMN <name>" and
// "IP <address>", in Windows-1252, each line ending in CR LF.
QByteArray formatSettings(const QString& playerName, const QString& peerAddress);

// Reads the keys NAMN and IP (in any case); the value is everything after the
// first blank, and the last line with a key wins. Lines end in CR LF, CR or LF.
// A name longer than a player's name may be is cut to it.
SettingsValues parseSettings(QByteArrayView bytes);

// Where the settings are kept. `besideProgram` is config.cfg in the program's
// folder; `perUser` is $XDG_CONFIG_HOME/plintra/config.cfg (empty when there
// is no such place). `active` is the one that is read last and written:
// config.cfg beside the program while a save can replace it there, that is
// while it is a regular file, not a link, that this user may write in a folder
// that takes a new file (or, with no file yet, while the folder takes one);
// the per-user file otherwise.
struct SettingsFiles {
    QString besideProgram;
    QString perUser;
    QString active;
};
SettingsFiles findSettingsFiles(const QString& appPath);

// The most of the file that is read: the program writes a few hundred bytes,
// and a file of any size costs no more than this.
constexpr qint64 LongestSettingsFile = 64 * 1024;

// File access at the edge. Reading gives nothing for a file that cannot be
// read or is no regular file (a FIFO, a device, a folder), and at most
// LongestSettingsFile bytes of one that is; `create` makes a missing file
// empty first. Writing replaces the file only once the new
// content is wholly written; on any failure the old file stays as it was.
enum class CreateMissing { No, Yes };
std::optional<QByteArray> readSettingsFile(const QString& path, CreateMissing create);
bool writeSettingsFile(const QString& path, const QByteArray& bytes);
