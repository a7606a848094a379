// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/visible_text.h"

#include <array>

namespace {

// Replaces control characters one for one through a table that is filled at compile time from
// visibleCode. The view overload builds a new string; the QString overload scans first and calls
// it only when some character would change.
constexpr char16_t ControlPictures = 0x2400;
constexpr char16_t DeletePicture = 0x2421;
constexpr char16_t Replacement = 0xFFFD;

constexpr char16_t visibleCode(char16_t code)
{
    // The pictures lie in the order of the codes: TAB, 0x09, becomes 0x2409.
    if (code < 0x20)
        return char16_t(ControlPictures + code);
    if (code == 0x7F)
        return DeletePicture;
    if (code >= 0x80 && code <= 0x9F)
        return Replacement;
    return code;
}

// The first 256 characters, where every control character lies, looked up.
constexpr std::array<char16_t, 256> VisibleLatin1 = [] {
    std::array<char16_t, 256> shown{};
    for (std::size_t code = 0; code < shown.size(); ++code)
        shown[code] = visibleCode(char16_t(code));
    return shown;
}();

} // namespace

QString visibleText(QStringView text)
{
    // Left uninitialized because the loop writes exactly one character for each one read.
    QString shown(text.size(), Qt::Uninitialized);
    QChar* out = shown.data();
    const char16_t* const latin1 = VisibleLatin1.data();
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        *out++ = QChar(code < 0x100 ? latin1[code] : code);
    }
    return shown;
}

QString visibleText(const QString& text)
{
    const char16_t* const latin1 = VisibleLatin1.data();
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x100 && latin1[code] != code)
            return visibleText(QStringView(text));
    }
    // An empty text has nothing to scan and gets the view overload's result, not the argument
    // itself.
    if (text.isEmpty())
        return visibleText(QStringView(text));
    return text;
}
