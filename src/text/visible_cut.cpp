// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/visible_cut.h"

// Cuts by UTF-16 units, dropping a high surrogate stranded at the cut, so a result may be one
// shorter.
QString cutVisibly(const QString& text, qsizetype maxLength)
{
    if (text.size() <= maxLength)
        return text;
    qsizetype kept = maxLength - 1;
    if (kept > 0 && text[kept - 1].isHighSurrogate())
        --kept;
    return text.first(kept) + QChar(0x2026);
}
