// SPDX-License-Identifier: MIT
// Number and byte-string parsing, and the hexadecimal forms the tools print.
#include "Numbers.h"

namespace parvex::toolbox {

namespace {

// Digits of `base` only; at least one.
ParsedNumber digits(std::string_view text, unsigned base, uint64_t max) {
    // Reached for "0x" or "H" with nothing else, and for "k" after an empty count.
    if (text.empty())
        return {0, NumberProblem::NotANumber};
    uint64_t value = 0;
    bool overflow = false;
    for (char c : text) {
        // Letters count as digits only below the base: in base 10, 'A' gives 10 and is refused.
        const int d = hexDigitValue(c);
        if (d < 0 || static_cast<unsigned>(d) >= base)
            return {0, NumberProblem::NotANumber};
        // Every digit is still looked at, so that "99999999999999999999Z" is not a
        // number rather than too large.
        if (value > (UINT64_MAX - static_cast<unsigned>(d)) / base)
            overflow = true;
        else
            value = value * base + static_cast<unsigned>(d);
    }
    // The limit is checked only after every digit has been seen, so a bad digit still wins over
    // TooLarge.
    if (overflow || value > max)
        return {0, NumberProblem::TooLarge};
    return {value, NumberProblem::None};
}

// The characters allowed between groups of hex pairs in parseHexBytes.
bool isByteSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ':' || c == '-';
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

ParsedNumber readNumber(std::string_view text, uint64_t max) {
    const bool suffix = !text.empty() && (text.back() == 'h' || text.back() == 'H');
    // Needs two characters, so a lone "0" is the digit zero and not a marker.
    const bool prefix = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (suffix && prefix)
        return {0, NumberProblem::NotANumber}; // "0x1FH": one marker or the other
    if (suffix)
        text.remove_suffix(1);
    if (prefix)
        text.remove_prefix(2);
    // Always base 16, so "010" is 10H.
    return digits(text, 16, max);
}

ParsedNumber readSize(std::string_view text, uint64_t max) {
    if (text.size() >= 2) {
        const char unit = text.back();
        // "4k" has shift 10, which gives 4 << 10 = 1000H bytes.
        const int shift = unit == 'k' || unit == 'K' ? 10 : unit == 'm' || unit == 'M' ? 20 : 0;
        // Hexadecimal digits never include k or M, so a final unit is never part of a hexadecimal
        // number.
        if (shift) {
            // Capping the count at UINT64_MAX >> shift keeps the shift below from losing bits.
            ParsedNumber n = digits(text.substr(0, text.size() - 1), 10, UINT64_MAX >> shift);
            if (n && (n.value << shift) > max)
                n = {0, NumberProblem::TooLarge};
            else if (n)
                n.value <<= shift;
            return n;
        }
    }
    // No unit, or a text too short to hold one: a plain hexadecimal number.
    return readNumber(text, max);
}

std::optional<uint64_t> parseNumber(std::string_view text, uint64_t max) {
    const ParsedNumber n = readNumber(text, max);
    // The kind of problem is dropped; callers that word a message use readNumber and
    // numberMessage.
    if (!n)
        return std::nullopt;
    return n.value;
}

std::string numberMessage(std::string_view what, std::string_view text, const ParsedNumber& parsed,
                          uint64_t max, bool size) {
    std::string message = std::string(what) + " \"" + std::string(text) + "\" is ";
    if (parsed.problem == NumberProblem::TooLarge)
        return message + "too large (at most " + hexAddress(max) + ")";
    return message + "not a " + (size ? "size" : "number") + " (" +
           std::string(size ? sizeRule : numberRule) + ")";
}

std::optional<std::vector<uint8_t>> parseHexBytes(std::string_view text) {
    std::vector<uint8_t> bytes;
    size_t i = 0;
    while (i < text.size()) {
        if (isByteSeparator(text[i])) {
            ++i;
            continue;
        }
        // Needs a character after "0x"; "0x" at the end falls through and fails as the odd group
        // "0".
        if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
            i += 2;
        size_t digits = 0;
        while (i + digits < text.size() && hexDigitValue(text[i + digits]) >= 0)
            ++digits;
        // "A0 0" fails on its odd last group, and "0x," on a 0x with no digits after it.
        if (digits == 0 || digits % 2 != 0)
            return std::nullopt;
        // Each pair is high digit then low: "A000" gives A0H and 00H.
        for (size_t d = 0; d < digits; d += 2)
            bytes.push_back(static_cast<uint8_t>(hexDigitValue(text[i + d]) << 4 |
                                                 hexDigitValue(text[i + d + 1])));
        i += digits;
        // A group must stop at a separator or the end, so "A0G" is refused.
        if (i < text.size() && !isByteSeparator(text[i]))
            return std::nullopt;
    }
    return bytes;
}

std::string hexByte(uint8_t value) {
    static constexpr char digit[] = "0123456789ABCDEF";
    return {digit[value >> 4], digit[value & 15]};
}

std::string hexBytes(const uint8_t* data, size_t size) {
    std::string text;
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
    // do-while, so 0 still gives one digit, "0H".
    do {
        text.insert(text.begin(), digit[value & 15]);
        value >>= 4;
    } while (value);
    // Only pads; a longer value is never cut: hexAddress(1F0H, 4) is "01F0H" and hexAddress(1F0H)
    // is "1F0H".
    if (static_cast<int>(text.size()) < width)
        text.insert(0, width - text.size(), '0');
    return text + 'H';
}

std::string hexIndex(uint64_t value) {
    // 9 gives "9", while 10 gives "AH" through hexAddress with width 1.
    return value < 10 ? std::string(1, static_cast<char>('0' + value)) : hexAddress(value, 1);
}

} // namespace parvex::toolbox
