// SPDX-License-Identifier: MIT
// HexCharToNibble on every byte of the input: 0 to 15 for a digit, 0 for anything else.
#include "FuzzSupport.h"
#include "HexDigits.h"
#include "HexHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        const int digit = asciiHexDigit(c);
        const uint8_t nibble = HexCharToNibble(c);
        FUZZ_CHECK(nibble == (digit < 0 ? 0 : digit),
                   "byte " + std::to_string(data[i]) + " gave " + std::to_string(nibble));
    }
    return 0;
}
