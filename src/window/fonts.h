#pragma once

#include <QFont>

// The fonts the window was laid out for, by pixel size at 96 dpi. Where the
// desktop lacks them, a close sans-serif takes their place.
QFont WindowFont();       // Verdana 6.75 pt
QFont BoardFont();        // MS Sans Serif 8.25 pt
QFont AboutFont(bool bold = false, bool underline = false);  // Verdana 8.25 pt
