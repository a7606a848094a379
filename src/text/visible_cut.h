// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// `text` if it has at most `maxLength` characters; otherwise its start with
// "…" as the last character, `maxLength` characters in all.
QString cutVisibly(const QString& text, qsizetype maxLength);
