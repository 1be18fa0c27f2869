// SPDX-License-Identifier: MIT
// Number, byte-string and chip-type parsing, and the hexadecimal forms the tool prints.
#include "Numbers.h"

#include <cctype>
#include <charconv>

namespace parvex::cli {

namespace {

// Succeeds only when from_chars consumes the whole text in the given base and the value is within
// max, so "1G" in base 16 stops at 'G' and is refused. A value beyond uint64_t comes back as
// result_out_of_range and is refused too.
std::optional<uint64_t> digits(std::string_view text, int base, uint64_t max) {
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || value > max)
        return std::nullopt;
    return value;
}

} // namespace

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<uint64_t> parseNumber(std::string_view text, uint64_t max) {
    // from_chars takes neither a sign nor blanks for unsigned types, so "-1", "+1" and
    // " 1" fail in every branch.
    if (text.empty())
        return std::nullopt;
    // The order of the tests decides how a text is read: "0FFH" → "0FF" in base 16 = 255; "0x1FH"
    // → "0x1F" in base 16, where from_chars stops at 'x', so it is refused; "010" → "10" in base 8
    // = 8; "0" → decimal 0; "0x" alone → "x" in base 8, refused.
    const char last = text.back();
    if (last == 'h' || last == 'H')
        return digits(text.substr(0, text.size() - 1), 16, max); // "FFH" as well as "0FFH"
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return digits(text.substr(2), 16, max);
    if (text.size() > 1 && text[0] == '0')
        return digits(text.substr(1), 8, max);
    return digits(text, 10, max);
}

std::optional<std::vector<uint8_t>> parseHexBytes(std::string_view text) {
    std::vector<uint8_t> bytes;
    size_t i = 0;
    // Separators are skipped only where a pair would begin, so a pair never spans one: "A 0" pairs
    // 'A' with ' ' and is refused, and "A0B" is refused because the lone 'B' has no partner.
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == ':' || c == ',' || c == '\t') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size())
            return std::nullopt;
        const int high = hexDigitValue(c), low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
        i += 2;
    }
    // Text made only of separators, or empty text, gives no bytes and is refused.
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

std::optional<int> parseEepromType(std::string_view text) {
    // Only the input is upper-cased, so a stored name with a lower-case letter could never match.
    // The length test runs first so that text[i] stays in range. The first matching index wins.
    for (int type = 0; type < corvane::eepromTypeCount; ++type) {
        const std::string_view name = corvane::eepromTypes[type].name;
        bool same = name.size() == text.size();
        for (size_t i = 0; same && i < name.size(); ++i)
            same = std::toupper(static_cast<unsigned char>(text[i])) == name[i];
        if (same)
            return type;
    }
    return std::nullopt;
}

std::string hexByte(uint8_t value) {
    static constexpr char digit[] = "0123456789ABCDEF";
    // High nibble first: 0xA5 gives 'A' then '5'.
    return {digit[value >> 4], digit[value & 15]};
}

std::string hexBytes(const uint8_t* data, size_t size) {
    std::string text;
    // Two digits and one blank per byte: one character more than the result needs.
    text.reserve(size * 3);
    for (size_t i = 0; i < size; ++i) {
        if (i)
            text += ' ';
        text += hexByte(data[i]);
    }
    return text;
}

std::string hexAddress(uint64_t value, int width) {
    static constexpr char digit[] = "0123456789ABCDEF";
    std::string text;
    // do-while so that 0 still gives one digit ("0"); digits are prepended lowest first, so 0x1F0
    // builds "0", "F0", "1F0".
    do {
        text.insert(text.begin(), digit[value & 15]);
        value >>= 4;
    } while (value);
    // Pads but never truncates: (0x1F0, 4) gives "01F0H", while (0x1F0, 2) stays "1F0H".
    if (static_cast<int>(text.size()) < width)
        text.insert(0, width - text.size(), '0');
    return text + 'H';
}

} // namespace parvex::cli
