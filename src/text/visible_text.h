// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Text that came from the partner, made fit to show: every control character
// becomes a visible symbol of its own, so that the partner can neither break a
// log line nor hide anything from a screen reader. C0 controls (TAB, CR and LF
// included) show as their Control Pictures U+2400 to U+241F, DEL as U+2421,
// and the C1 controls U+0080 to U+009F as U+FFFD. One character stays one
// character.
QString visibleText(QStringView text);
// The same; a text that is fit to show already comes back as it is, shared.
QString visibleText(const QString& text);
