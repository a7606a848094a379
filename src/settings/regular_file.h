// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads the file at `path`, at most `maxBytes` of it (everything when
// negative), only when it is a regular file: a FIFO, a device or a folder of
// that name gives nothing, and nothing here ever waits for a writer. A link is
// followed.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes = -1);

// Makes an empty file where nothing is, not even a dangling link, and only in
// a folder this user may write to.
bool createEmptyFile(const QString& path);

// Whether this user may make new files in the folder at `path`.
bool folderIsWritable(const QString& path);
