#include "window/fonts.h"

#include <QStringList>

namespace {

QFont makeFont(const QString& family, int pixelSize)
{
    QFont font;
    font.setFamilies({family, QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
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
