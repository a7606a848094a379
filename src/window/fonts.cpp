// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/fonts.h"

#include <QStringList>

namespace {

// The wanted family first, then the stand-ins in their order, for the font
// matching to take the first the desktop has; with none of them, fontconfig's
// own match for a sans-serif. Nothing asks the font database about a family
// beforehand: such a query makes it list every font installed.
QFont makeFont(const QString& wanted, int pixelSize)
{
    QFont font;
    font.setFamilies({wanted, QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

QFont windowFont()
{
    return makeFont(QStringLiteral("Verdana"), 9);
}

QFont boardFont()
{
    return makeFont(QStringLiteral("MS Sans Serif"), 11);
}

QFont aboutFont(bool bold, bool underline)
{
    QFont font = makeFont(QStringLiteral("Verdana"), 11);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}
