// SPDX-License-Identifier: MIT
// FormatHexBytes on any bytes into a heap output area of exactly the size chosen, so that
// a write past it is caught: whole groups of two upper-case digits and a blank, as many
// as fit with the terminating zero, the zero behind them, and nothing written after it.
#include "FuzzSupport.h"
#include "HexHelpers.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr char untouched = '\x5A';

std::string expectedText(std::span<const uint8_t> bytes, size_t groups) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < groups; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
        text += ' ';
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    const uint8_t delta = in.byte();
    const std::span<const uint8_t> bytes = in.rest();
    // The documented size 3n + 1, less (down to nothing) or more.
    const size_t needed = 3 * bytes.size() + 1;
    size_t outSize = needed;
    if ((mode & 3) == 1)
        outSize = needed - std::min<size_t>(needed, delta);
    else if ((mode & 3) == 2)
        outSize = needed + delta;
    else if ((mode & 3) == 3)
        outSize = delta;

    const auto out = std::make_unique<char[]>(outSize);
    std::fill_n(out.get(), outSize, untouched);
    const std::span<char> outSpan(out.get(), outSize);

    char* result = FormatHexBytes(bytes, outSpan);
    FUZZ_CHECK(result == out.get(), "the result is not the output area");
    const std::string dump = "bytes " + hexDump(bytes) + "into " + std::to_string(outSize);
    if (outSize == 0)
        return 0;
    const size_t groups = std::min(bytes.size(), (outSize - 1) / 3);
    const std::string expected = expectedText(bytes, groups);
    FUZZ_CHECK(std::string_view(out.get(), 3 * groups) == expected,
               dump + ": " + std::string(out.get(), 3 * groups));
    FUZZ_CHECK(out[3 * groups] == '\0', dump + ": no terminating zero behind the groups");
    FUZZ_CHECK(std::all_of(out.get() + 3 * groups + 1, out.get() + outSize,
                           [](char c) { return c == untouched; }),
               dump + ": written past the terminating zero");
    return 0;
}
