// SPDX-License-Identifier: MIT
// HexStrToBytes on any text in a heap area of exactly the size chosen, with any count:
// only the area is read and written (a step past it is caught), byte i is the value of
// characters 2i and 2i+1 (a non-digit counts as 0, a position past the counted
// characters as the zero character), at most 4095 bytes are converted, the odd count's
// zero is stored only where the area has room, and the rest of the area stays as it was.
#include "FuzzSupport.h"
#include "HexDigits.h"
#include "HexHelpers.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

int nibble(char c) {
    const int digit = asciiHexDigit(c);
    return digit < 0 ? 0 : digit;
}

std::vector<char> expectedArea(std::span<const char> area, uint32_t count) {
    std::vector<char> out(area.begin(), area.end());
    const size_t limit = std::min<size_t>(count, area.size());
    if (limit % 2 != 0 && limit < area.size())
        out[limit] = '\0';
    const size_t n = std::min<size_t>((limit + 1) / 2, kMaxHexBytes);
    const auto at = [&](size_t i) { return i < limit ? area[i] : '\0'; };
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>(nibble(at(2 * i)) * 16 + nibble(at(2 * i + 1)));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    // The text repeated up to 32 times, so that areas past the 8190 characters one call
    // converts are reached by short inputs, and cut short of the last repetition.
    const size_t repeat = 1 + (mode >> 3);
    const size_t cut = (mode & 4) ? in.byte() : 0;
    const uint8_t delta = in.byte();
    const uint32_t anyCount = (mode & 3) == 3 ? in.u32() : 0;
    const std::span<const uint8_t> text = in.rest();
    const size_t areaSize = text.size() * repeat - std::min(text.size() * repeat, cut);

    // The count asked for: the area's size, a little less or more, or any 32-bit value.
    uint32_t count = anyCount;
    if ((mode & 3) == 0)
        count = static_cast<uint32_t>(areaSize);
    else if ((mode & 3) == 1)
        count = static_cast<uint32_t>(areaSize - std::min<size_t>(areaSize, delta));
    else if ((mode & 3) == 2)
        count = static_cast<uint32_t>(areaSize + delta);

    const auto area = std::make_unique<char[]>(areaSize);
    for (size_t i = 0; i < areaSize; ++i)
        area[i] = static_cast<char>(text[i % text.size()]);
    const std::span<char> areaSpan(area.get(), areaSize);
    const std::vector<char> before(areaSpan.begin(), areaSpan.end());

    char* result = HexStrToBytes(areaSpan, count);
    FUZZ_CHECK(result == area.get(), "the result is not the area");
    const std::vector<char> expected = expectedArea(before, count);
    const auto mismatch = std::mismatch(expected.begin(), expected.end(), areaSpan.begin());
    FUZZ_CHECK(mismatch.first == expected.end(),
               "area of " + std::to_string(areaSize) + ", count " + std::to_string(count) +
                   ": differs at " + std::to_string(mismatch.first - expected.begin()) + "; text " +
                   hexDump(std::span(before)));
    return 0;
}
