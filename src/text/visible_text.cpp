// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/visible_text.h"

namespace {

constexpr char16_t ControlPictures = 0x2400;
constexpr char16_t DeletePicture = 0x2421;
constexpr char16_t Replacement = 0xFFFD;

QChar visible(QChar c)
{
    const char16_t code = c.unicode();
    if (code < 0x20)
        return QChar(char16_t(ControlPictures + code));
    if (code == 0x7F)
        return QChar(DeletePicture);
    if (code >= 0x80 && code <= 0x9F)
        return QChar(Replacement);
    return c;
}

} // namespace

QString visibleText(QStringView text)
{
    QString shown(text.size(), Qt::Uninitialized);
    QChar* out = shown.data();
    for (const QChar c : text)
        *out++ = visible(c);
    return shown;
}
