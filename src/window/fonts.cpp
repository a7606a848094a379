// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

// The wanted family where the desktop has it, else the first stand-in it has;
// with none of them, all three, for the font matching to fall back from.
QStringList familiesFor(const QString& wanted)
{
    const QStringList candidates{wanted, QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")};
    // Asks about the one family only; the list of all families is slow to make.
    for (const QString& family : candidates)
        if (!QFontDatabase::styles(family).isEmpty())
            return {family};
    return candidates;
}

// Asking for a family that is not installed makes every font lookup search
// the fallbacks anew, so each family is resolved once per process. The font
// database does not change while the program runs: this caches a fact about
// the desktop, not game state.
const QStringList& verdana()
{
    static const QStringList families = familiesFor(QStringLiteral("Verdana"));
    return families;
}

const QStringList& msSansSerif()
{
    static const QStringList families = familiesFor(QStringLiteral("MS Sans Serif"));
    return families;
}

QFont makeFont(const QStringList& families, int pixelSize)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

QFont windowFont()
{
    return makeFont(verdana(), 9);
}

QFont boardFont()
{
    return makeFont(msSansSerif(), 11);
}

QFont aboutFont(bool bold, bool underline)
{
    QFont font = makeFont(verdana(), 11);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}
