// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Single-byte text of the wire and the settings file. Every byte decodes to one
// character (the five bytes that Windows-1252 leaves undefined decode to the
// control characters of the same code), so bytes survive a decode and encode.
QString fromWindows1252(QByteArrayView bytes);

// One byte per character; a character that Windows-1252 cannot hold becomes "?".
QByteArray toWindows1252(QStringView text);
// The same, after what `bytes` holds.
void appendWindows1252(QByteArray& bytes, QStringView text);
