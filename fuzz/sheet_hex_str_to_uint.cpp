// SPDX-License-Identifier: MIT
// HexStrToUInt on any byte string, held in a heap area of exactly its size with no
// terminating zero, so that a read past its end is caught: 0 for an empty text or one
// with any non-digit, the value otherwise, FFFFFFFFH for more than 8 significant digits.
#include "FuzzSupport.h"
#include "HexDigits.h"
#include "HexHelpers.h"

#include <algorithm>
#include <memory>

namespace {

uint32_t expectedValue(std::string_view text) {
    if (!std::all_of(text.begin(), text.end(), [](char c) { return asciiHexDigit(c) >= 0; }))
        return 0;
    const size_t first = text.find_first_not_of('0');
    if (first == std::string_view::npos)
        return 0;
    if (text.size() - first > 8)
        return 0xFFFFFFFFu;
    uint64_t value = 0;
    for (char c : text.substr(first))
        value = value * 16 + asciiHexDigit(c);
    return static_cast<uint32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto area = std::make_unique<char[]>(size);
    std::copy_n(data, size, area.get());
    const std::string_view text(area.get(), size);

    const uint32_t value = HexStrToUInt(text);
    FUZZ_CHECK(value == expectedValue(text),
               "text " + hexDump(std::span(area.get(), size)) + "gave " + std::to_string(value));
    return 0;
}
