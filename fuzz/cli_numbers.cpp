// SPDX-License-Identifier: MIT
// The number rule and byte-string parsing on any text: parseNumber agrees with strtoull
// in base 16 of the digits left after one 0x or one trailing H (never both), refusing
// more than 64 bits, and parseHexBytes agrees with a split of the text into groups at
// its separators, each group an optional 0x and pairs of hex digits.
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
    const bool suffix = digits.back() == 'h' || digits.back() == 'H';
    if (suffix)
        digits.pop_back();
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        if (suffix)
            return std::nullopt;
        digits.erase(0, 2);
    }
    // strtoull would take a sign, blanks or a second 0x after the first; the rule does not.
    if (digits.empty() || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(digits.c_str(), &end, 16);
    if (errno != 0 || *end != '\0' || value > max)
        return std::nullopt;
    return value;
}

// Bytes the slow way: the groups between separators, each "0x" (or not) and pairs.
std::optional<std::vector<uint8_t>> referenceBytes(std::string_view text) {
    std::vector<uint8_t> bytes;
    std::string group;
    const std::string separators = " \t\r\n,:-";
    const std::string whole = std::string(text) + " ";
    for (char c : whole) {
        if (separators.find(c) == std::string::npos) {
            group += c;
            continue;
        }
        if (group.size() > 2 && group[0] == '0' && (group[1] == 'x' || group[1] == 'X'))
            group.erase(0, 2);
        if (group.size() % 2)
            return std::nullopt;
        for (size_t i = 0; i < group.size(); i += 2) {
            const int high = parvex::toolbox::hexDigitValue(group[i]);
            const int low = parvex::toolbox::hexDigitValue(group[i + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.push_back(static_cast<uint8_t>(high << 4 | low));
        }
        group.clear();
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint64_t max = input.byte() & 1 ? 0xFF : UINT64_MAX;
    const auto rest = input.rest();
    const auto area = std::make_unique<char[]>(rest.size());
    std::copy(rest.begin(), rest.end(), area.get());
    const std::string_view text(area.get(), rest.size());

    const auto value = parvex::toolbox::parseNumber(text, max);
    const auto expected = reference(text, max);
    FUZZ_CHECK(value == expected, "text " + hexDump(rest) + "gave " +
                                      (value ? std::to_string(*value) : std::string("nothing")));

    const auto bytes = parvex::toolbox::parseHexBytes(text);
    const auto expectedBytes = referenceBytes(text);
    FUZZ_CHECK(bytes == expectedBytes, "text " + hexDump(rest));
    return 0;
}
