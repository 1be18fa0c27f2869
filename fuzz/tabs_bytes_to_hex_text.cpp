// SPDX-License-Identifier: MIT
// BytesToHexText on any bytes, held in a heap area of exactly their size so that a read
// past them is caught: two upper-case hex digits and a blank for each byte, in order.
#include "FieldText.h"
#include "FuzzSupport.h"
#include "Module1.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = std::make_unique<uint8_t[]>(size);
    std::copy_n(data, size, bytes.get());

    const QString text = Module1::BytesToHexText(std::span(bytes.get(), size));

    static const char16_t digits[] = u"0123456789ABCDEF";
    QString expected;
    for (size_t i = 0; i < size; ++i)
        expected.append(QChar(digits[data[i] >> 4]))
            .append(QChar(digits[data[i] & 15]))
            .append(u' ');
    FUZZ_CHECK(text == expected,
               "bytes " + hexDump(std::span(data, size)) + "gave " + codeUnits(text));
    return 0;
}
