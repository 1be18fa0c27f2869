// SPDX-License-Identifier: MIT
// Field texts for the tabbed demo's conversions, made from fuzz bytes.
#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <string>

// Either one character per byte (Latin-1, so that plain hex text is easy to reach) or
// UTF-16 code units of two bytes each, little-endian, lone surrogates included.
inline QString fieldText(std::span<const uint8_t> bytes, bool utf16) {
    QString text;
    if (!utf16) {
        for (uint8_t b : bytes)
            text.append(QChar(char16_t(b)));
        return text;
    }
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(bytes[i] | bytes[i + 1] << 8)));
    return text;
}

// The code units of a text as hex, for a failure message.
inline std::string codeUnits(const QString& text, qsizetype limit = 40) {
    std::string out;
    for (qsizetype i = 0; i < text.size() && i < limit; ++i)
        out += QString::number(text.at(i).unicode(), 16).toStdString() + ' ';
    if (text.size() > limit)
        out += "... (" + std::to_string(text.size()) + " characters)";
    return out;
}

// The rule every conversion of the tabbed demo shares: ASCII hex digits only.
inline int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}
