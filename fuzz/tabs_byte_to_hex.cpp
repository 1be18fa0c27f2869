// SPDX-License-Identifier: MIT
// ByteToHex on every byte of the input: two upper-case hex digits that read back as the
// byte.
#include "FieldText.h"
#include "FuzzSupport.h"
#include "Module1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = data[i];
        const QString text = Module1::ByteToHex(byte);
        FUZZ_CHECK(text.size() == 2, std::to_string(byte) + " gave " + codeUnits(text));
        const char16_t hi = text.at(0).unicode(), lo = text.at(1).unicode();
        const bool upper = (hi < u'a' || hi > u'f') && (lo < u'a' || lo > u'f');
        FUZZ_CHECK(upper && hexDigit(hi) >= 0 && hexDigit(lo) >= 0 &&
                       hexDigit(hi) * 16 + hexDigit(lo) == byte,
                   std::to_string(byte) + " gave " + codeUnits(text));
    }
    return 0;
}
