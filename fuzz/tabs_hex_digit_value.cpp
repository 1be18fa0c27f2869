// SPDX-License-Identifier: MIT
// HexDigitValue on any text: the value of its first character, 0 to 15 for an ASCII hex
// digit and 255 for anything else, the empty text included.
#include "FieldText.h"
#include "FuzzSupport.h"
#include "Module1.h"

namespace {

uint8_t expectedValue(const QString& text) {
    if (text.isEmpty())
        return 255;
    const int digit = hexDigit(text.at(0).unicode());
    return digit < 0 ? 255 : static_cast<uint8_t>(digit);
}

void check(const QString& text) {
    const uint8_t value = Module1::HexDigitValue(text);
    FUZZ_CHECK(value == expectedValue(text),
               "text " + codeUnits(text) + "gave " + std::to_string(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    const QString text = fieldText(in.rest(), mode & 1);
    // The whole text as one argument, and each of its characters on its own as
    // HexTextToBytes passes them.
    check(text);
    for (qsizetype i = 0; i < text.size(); ++i)
        check(text.sliced(i, 1));
    return 0;
}
