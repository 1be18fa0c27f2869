// SPDX-License-Identifier: MIT
// HexTextToLong on any text: the text is trimmed of blanks in place, the value is that of
// the digits left of the first non-digit with every place right of it read as 0, and a
// value past 7FFFFFFFH is reported and held at 7FFFFFFFH.
#include "FieldText.h"
#include "FuzzSupport.h"
#include "Module1.h"

namespace {

struct Expected {
    int32_t value;
    bool tooLarge;
};

Expected expectedValue(const QString& trimmed) {
    const qsizetype n = trimmed.size();
    qsizetype firstBad = 0;
    while (firstBad < n && hexDigit(trimmed.at(firstBad).unicode()) >= 0)
        ++firstBad;
    qsizetype lead = 0; // leading zeros weigh nothing, however many
    while (lead < firstBad && trimmed.at(lead) == u'0')
        ++lead;
    if (lead == firstBad)
        return {0, false};
    // The first significant digit stands at place n - 1 - lead (counted from 0 at the right).
    if (n - lead > 8)
        return {INT32_MAX, true};
    int64_t value = 0;
    for (qsizetype i = lead; i < n; ++i)
        value = value * 16 + (i < firstBad ? hexDigit(trimmed.at(i).unicode()) : 0);
    if (value > INT32_MAX)
        return {INT32_MAX, true};
    return {static_cast<int32_t>(value), false};
}

QString trimmedOfBlanks(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.sliced(first, last - first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    const QString original = fieldText(in.rest(), mode & 1);

    QString text = original;
    bool tooLarge = false;
    const int32_t value = Module1::HexTextToLong(text, (mode & 2) ? &tooLarge : nullptr);

    const QString trimmed = trimmedOfBlanks(original);
    FUZZ_CHECK(text == trimmed, "text " + codeUnits(original) + "trimmed to " + codeUnits(text));
    const Expected expected = expectedValue(trimmed);
    FUZZ_CHECK(value == expected.value, "text " + codeUnits(original) + "gave " +
                                            std::to_string(value) + ", not " +
                                            std::to_string(expected.value));
    if (mode & 2)
        FUZZ_CHECK(tooLarge == expected.tooLarge, "text " + codeUnits(original));
    return 0;
}
