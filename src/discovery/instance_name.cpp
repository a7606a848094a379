// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/discovery.h"

#include <QSysInfo>

namespace {

// DNS labels hold 63 bytes; Avahi refuses longer instance names.
constexpr qsizetype MaxInstanceNameBytes = 63;
constexpr char32_t ReplacementCharacter = 0xfffd;

} // namespace

QString instanceName(const QString& playerName)
{
    const QString wanted = playerName.isEmpty() ? QSysInfo::machineHostName() : playerName;
    QString name;
    qsizetype bytes = 0;
    for (const char32_t character : wanted.toUcs4()) {
        const QString one = QString::fromUcs4(&character, 1);
        bytes += one.toUtf8().size();
        if (bytes > MaxInstanceNameBytes)
            break;
        name += one;
    }
    return name.isEmpty() ? QStringLiteral("Plintra") : name;
}

QString plainNetworkText(const QString& text, qsizetype maxLength)
{
    QString plain;
    qsizetype length = 0;
    bool afterBlank = false;
    for (char32_t character : text.toUcs4()) {
        const QChar::Category category = QChar::category(character);
        // A run of blanks would push what follows out of view.
        if (category == QChar::Separator_Space) {
            if (afterBlank)
                continue;
            character = u' ';
        }
        afterBlank = category == QChar::Separator_Space;
        // Line and paragraph separators print, but break the line.
        if (!QChar::isPrint(character) || category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            character = ReplacementCharacter;
        if (length++ == maxLength)
            break;
        plain += QString::fromUcs4(&character, 1);
    }
    return plain;
}
