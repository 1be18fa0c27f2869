// SPDX-License-Identifier: MIT
// The command line's number and byte-string parsing on any text: parseNumber agrees with
// strtoull of the same form (C-style or a trailing H), and parseHexBytes gives one byte
// for each pair of hex digits and accepts nothing but pairs and separators.
#include "FuzzSupport.h"
#include "Numbers.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::optional<uint64_t> reference(std::string_view text, uint64_t max) {
    if (text.empty() || text.find_first_of(" \t\n\v\f\r+-") != std::string_view::npos)
        return std::nullopt;
    std::string digits(text);
    int base = 0;
    if (digits.back() == 'h' || digits.back() == 'H') {
        digits.pop_back();
        base = 16;
        if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
            return std::nullopt;
    }
    if (digits.empty() || digits.find('\0') != std::string::npos)
        return std::nullopt;
    if (base == 0 && digits == "0")
        return 0;
    if (base == 0 && digits.size() == 2 && digits[0] == '0' &&
        (digits[1] == 'x' || digits[1] == 'X'))
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(digits.c_str(), &end, base);
    if (errno != 0 || *end != '\0' || value > max)
        return std::nullopt;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint64_t max = input.byte() & 1 ? 0xFF : UINT64_MAX;
    const auto rest = input.rest();
    const auto area = std::make_unique<char[]>(rest.size());
    std::copy(rest.begin(), rest.end(), area.get());
    const std::string_view text(area.get(), rest.size());

    const auto value = parvex::cli::parseNumber(text, max);
    const auto expected = reference(text, max);
    FUZZ_CHECK(value == expected, "text " + hexDump(rest) + "gave " +
                                      (value ? std::to_string(*value) : std::string("nothing")));

    size_t digits = 0;
    bool onlyAllowed = true;
    for (char c : text) {
        if (parvex::cli::hexDigitValue(c) >= 0)
            ++digits;
        else if (c != ' ' && c != '\t' && c != ':' && c != ',')
            onlyAllowed = false;
    }
    const auto bytes = parvex::cli::parseHexBytes(text);
    if (bytes)
        FUZZ_CHECK(onlyAllowed && bytes->size() * 2 == digits, "text " + hexDump(rest));
    if (!onlyAllowed || digits == 0 || digits % 2 == 1)
        FUZZ_CHECK(!bytes, "text " + hexDump(rest) + "was taken");
    return 0;
}
