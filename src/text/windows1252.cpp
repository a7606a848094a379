// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/windows1252.h"

#include <array>

namespace {

// Bytes 0x80 to 0x9F; the others are Latin-1.
constexpr std::array<char16_t, 32> HighControlRange{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Every byte's character, looked up rather than worked out: a decode runs over
// whatever a partner sends, up to whole segments at a time.
constexpr std::array<char16_t, 256> DecodedBytes = [] {
    std::array<char16_t, 256> decoded{};
    for (std::size_t b = 0; b < decoded.size(); ++b)
        decoded[b] = b >= 0x80 && b < 0xA0 ? HighControlRange[b - 0x80] : char16_t(b);
    return decoded;
}();

char encodeOne(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (std::size_t i = 0; i < HighControlRange.size(); ++i)
        if (HighControlRange[i] == c)
            return char(0x80 + i);
    return '?';
}

} // namespace

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    const char16_t* const decoded = DecodedBytes.data();
    for (const char b : bytes)
        *out++ = QChar(decoded[static_cast<unsigned char>(b)]);
    return text;
}

QByteArray toWindows1252(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    appendWindows1252(bytes, text);
    return bytes;
}

void appendWindows1252(QByteArray& bytes, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character outside the basic plane is one "?", not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes.append('?');
            ++i;
            continue;
        }
        bytes.append(encodeOne(c.unicode()));
    }
}
