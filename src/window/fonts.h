// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

// The fonts the window was laid out for, by pixel size at 96 dpi. Where the
// desktop lacks them, a close sans-serif takes their place.
QFont windowFont();       // Verdana 6.75 pt
QFont boardFont();        // MS Sans Serif 8.25 pt
QFont aboutFont(bool bold = false, bool underline = false);  // Verdana 8.25 pt
