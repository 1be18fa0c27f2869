// SPDX-License-Identifier: MIT
// Random texts and lengths through the conversions, built with the address and
// undefined-behaviour sanitizers: nothing may read or write outside its buffer, and
// the results must match a plain model of the rules.
#include "Module1.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace Module1;

namespace {

QString randomText(std::mt19937& rng) {
    static const char16_t pool[] = {u'0', u'1', u'7',      u'9',      u'a',      u'F',     u'f',
                                    u'g', u'G', u' ',      u' ',      u'\r',     u'\n',    u'\t',
                                    u'x', u'-', u'\uFF10', u'\u4E2D', u'\xD800', u'\xDC00'};
    std::uniform_int_distribution<int> lengthPick(0, 40);
    std::uniform_int_distribution<int> longPick(0, 20);
    // Now and then a text far longer than the buffer holds pairs for.
    const int size = longPick(rng) == 0 ? 9000 + lengthPick(rng) : lengthPick(rng);
    std::uniform_int_distribution<size_t> charPick(0, std::size(pool) - 1);
    QString text;
    for (int i = 0; i < size; ++i)
        text += QChar(pool[charPick(rng)]);
    return text;
}

int digit(QChar c) {
    const QString s(c);
    const uint8_t v = HexDigitValue(s);
    return v == 255 ? -1 : v;
}

// The value read from left to right: the digits before the first non-digit, shifted by
// the places that follow it (which the non-digit and the rest wipe out).
int64_t modelLong(const QString& trimmed, bool& tooLarge) {
    qsizetype firstBad = 0;
    while (firstBad < trimmed.size() && digit(trimmed.at(firstBad)) >= 0)
        ++firstBad;
    int64_t value = 0;
    tooLarge = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const int d = i < firstBad ? digit(trimmed.at(i)) : 0;
        value = value * 16 + d;
        if (value > 0x7FFFFFFF) {
            tooLarge = true;
            return 0x7FFFFFFF;
        }
    }
    return value;
}

TEST(HexTextFuzz, ConversionsStayInsideTheirBuffers) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int32_t> lengthPick(-3, TransferBufferSize + 50);
    for (int round = 0; round < 2000; ++round) {
        const QString text = randomText(rng);

        QString copy = text;
        bool tooLarge = false;
        const int32_t value = HexTextToLong(copy, &tooLarge);
        bool modelTooLarge = false;
        ASSERT_EQ(value, modelLong(copy, modelTooLarge)) << text.toStdString();
        ASSERT_EQ(tooLarge, modelTooLarge);
        ASSERT_GE(value, 0);

        // A buffer of its own on the heap, so that any byte past it is caught.
        auto buffer = std::make_unique<TransferBuffer>();
        buffer->bytes.fill(0x5A);
        const int32_t length = lengthPick(rng);
        HexTextToBytes(text, *buffer, length);
        const int32_t set = std::clamp(length, 0, TransferBufferSize);
        for (int32_t i = set; i < TransferBufferSize; ++i)
            ASSERT_EQ(buffer->bytes[i], 0x5A) << "byte " << i << " of length " << length;

        if (set > 0) {
            ASSERT_EQ(ByteToHex(buffer->bytes[set - 1]).size(), 2);
        }
    }
}

} // namespace
