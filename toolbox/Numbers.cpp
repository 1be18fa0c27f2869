// SPDX-License-Identifier: MIT
// Number and byte-string parsing, and the hexadecimal forms the tools print.
#include "Numbers.h"

namespace parvex::toolbox {

namespace {

// Digits of `base` only; at least one.
ParsedNumber digits(std::string_view text, unsigned base, uint64_t max) {
    if (text.empty())
        return {0, NumberProblem::NotANumber};
    uint64_t value = 0;
    bool overflow = false;
    for (char c : text) {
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
    if (overflow || value > max)
        return {0, NumberProblem::TooLarge};
    return {value, NumberProblem::None};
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
    const bool prefix = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (suffix && prefix)
        return {0, NumberProblem::NotANumber}; // "0x1FH": one marker or the other
    if (suffix)
        text.remove_suffix(1);
    if (prefix)
        text.remove_prefix(2);
    return digits(text, 16, max);
}

ParsedNumber readSize(std::string_view text, uint64_t max) {
    if (text.size() >= 2) {
        const char unit = text.back();
        const int shift = unit == 'k' || unit == 'K' ? 10 : unit == 'm' || unit == 'M' ? 20 : 0;
        if (shift) {
            ParsedNumber n = digits(text.substr(0, text.size() - 1), 10, UINT64_MAX >> shift);
            if (n && (n.value << shift) > max)
                n = {0, NumberProblem::TooLarge};
            else if (n)
                n.value <<= shift;
            return n;
        }
    }
    return readNumber(text, max);
}

std::optional<uint64_t> parseNumber(std::string_view text, uint64_t max) {
    const ParsedNumber n = readNumber(text, max);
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
    if (bytes.empty())
        return std::nullopt;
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
    do {
        text.insert(text.begin(), digit[value & 15]);
        value >>= 4;
    } while (value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, width - text.size(), '0');
    return text + 'H';
}

} // namespace parvex::toolbox
