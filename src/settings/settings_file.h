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
SettingsValues parseSettings(QByteArrayView bytes);

// File access at the edge. Reading creates a missing file empty and gives
// nothing when the file cannot be read; writing replaces the file only once
// the new content is complete.
std::optional<QByteArray> readSettingsFile(const QString& path);
bool writeSettingsFile(const QString& path, const QByteArray& bytes);
