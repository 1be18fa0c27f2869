// SPDX-License-Identifier: MIT
// The hex text conversions: typed text to numbers and bytes, and bytes back to text.
// No widgets here; the handlers pass copies of their fields' texts.
#include "Module1.h"

#include <algorithm>

namespace Module1 {

namespace {

constexpr uint8_t NotADigit = 255;

constexpr char16_t UpperDigits[] = u"0123456789ABCDEF";

uint8_t digitValue(QChar c) {
    const char16_t code = c.unicode();
    if (code >= u'0' && code <= u'9')
        return static_cast<uint8_t>(code - u'0');
    if (code >= u'A' && code <= u'F')
        return static_cast<uint8_t>(code - u'A' + 10);
    if (code >= u'a' && code <= u'f')
        return static_cast<uint8_t>(code - u'a' + 10);
    return NotADigit;
}

// Only the blank counts, not tabs or line breaks.
QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace

int32_t HexTextToLong(QString& text, bool* tooLarge) {
    text = trimBlanks(text);
    const qsizetype n = text.size();

    // Walk from the last character to the first; a non-digit wipes out everything to
    // its right and the walk goes on with the weights of the positions.
    uint32_t result = 0;
    bool overflow = false;
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t value = digitValue(text.at(n - 1 - i));
        if (value == NotADigit) {
            result = 0;
            overflow = false;
            continue;
        }
        if (value == 0 || overflow)
            continue;
        // A non-zero digit at the ninth place or beyond, or one that takes the sum
        // past 7FFFFFFFH, cannot be held; a non-digit further left may still wipe it out.
        if (i >= 8) {
            overflow = true;
            continue;
        }
        const uint64_t sum = uint64_t(result) + (uint64_t(value) << (4 * i));
        if (sum > 0x7FFFFFFFu) {
            overflow = true;
            continue;
        }
        result = static_cast<uint32_t>(sum);
    }
    if (tooLarge)
        *tooLarge = overflow;
    return overflow ? INT32_MAX : static_cast<int32_t>(result);
}

void HexTextToBytes(const QString& text, TransferBuffer& buffer, int32_t length) {
    // Never more than the buffer holds, whatever the caller asks for.
    const int32_t count = std::clamp<int32_t>(length, 0, TransferBufferSize);
    TransferBuffer work;
    int32_t valid = 0;
    for (int32_t j = 0; j < count; ++j) {
        // The pair at positions 2j+1 and 2j+2; past the end of the text counts as no digit.
        const qsizetype i = 2 * qsizetype(j);
        const uint8_t hi = i < text.size() ? digitValue(text.at(i)) : NotADigit;
        const uint8_t lo = i + 1 < text.size() ? digitValue(text.at(i + 1)) : NotADigit;
        if (hi != NotADigit && lo != NotADigit)
            work.bytes[valid++] = static_cast<uint8_t>(hi * 16 + lo);
    }
    std::copy_n(work.bytes.begin(), count, buffer.bytes.begin());
}

uint8_t HexDigitValue(const QString& character) {
    return character.isEmpty() ? NotADigit : digitValue(character.at(0));
}

QString ByteToHex(uint8_t byte) {
    const QChar digits[2] = {QChar(UpperDigits[byte >> 4]), QChar(UpperDigits[byte & 15])};
    return QString(digits, 2);
}

QString BytesToHexText(std::span<const uint8_t> bytes) {
    // Written straight into a text of its final size: up to 4096 bytes come back per read.
    QString text(3 * qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const uint8_t byte : bytes) {
        *out++ = QChar(UpperDigits[byte >> 4]);
        *out++ = QChar(UpperDigits[byte & 15]);
        *out++ = QChar(u' ');
    }
    return text;
}

QString LengthToHex(int32_t length) {
    // A negative value would show as the eight digits of its two's complement.
    return QString::number(static_cast<uint32_t>(length), 16).toUpper();
}

} // namespace Module1
