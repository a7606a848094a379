// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A file's bytes as a test reads and writes them.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

// What the file holds; what is not a regular file is never opened (a FIFO
// would wait for a writer), and a stand-in names what stood there instead.
inline QByteArray readFileBytes(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return QByteArrayLiteral("<no file>");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    return file.readAll();
}

// Replaces the file's content with `bytes`; false when it cannot.
inline bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
