// SPDX-License-Identifier: MIT
// Numbers and byte strings as people type them to every Parvex tool, and the hexadecimal
// forms the tools print. One rule for all of them: numbers are hexadecimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvex::toolbox {

// The rule in words, for help texts and for the message that refuses a number.
inline constexpr std::string_view numberRule =
    "numbers are hexadecimal: 1F, 0x1F and 1FH are all 31, and 010 is 10H, never octal";
inline constexpr std::string_view sizeRule =
    "a size is a hexadecimal number of bytes, or a decimal count of KiB or MiB with k or M "
    "(4k is 1000H bytes)";

// 0..15 for a hexadecimal digit in either case, -1 for anything else.
int hexDigitValue(char c);

enum class NumberProblem { None, NotANumber, TooLarge };

struct ParsedNumber {
    uint64_t value = 0;
    NumberProblem problem = NumberProblem::None;
    explicit operator bool() const { return problem == NumberProblem::None; }
};

// Hexadecimal digits, optionally with a leading 0x or a trailing H in either case ("1F",
// "0x1F", "1FH"; a leading 0 changes nothing). No sign, no blanks. More than 64 bits, or
// more than `max`, is TooLarge.
ParsedNumber readNumber(std::string_view text, uint64_t max = UINT64_MAX);
// A number as above, or a decimal count of KiB or MiB: "4k", "1M" (k, K, m and M).
ParsedNumber readSize(std::string_view text, uint64_t max = UINT64_MAX);

// The value, or nothing for text that readNumber refuses.
std::optional<uint64_t> parseNumber(std::string_view text, uint64_t max = UINT64_MAX);

// What to tell the user about a refused value, naming it:
// "START "12G" is not a number (numbers are hexadecimal: ...)" or
// "START "1000000H" is too large (at most FFFFFFH)".
std::string numberMessage(std::string_view what, std::string_view text, const ParsedNumber& parsed,
                          uint64_t max, bool size = false);

// Bytes as people type and paste them, the one rule of the command line and the hex view:
// groups of pairs of hexadecimal digits, each group optionally led by 0x ("A000",
// "a0 00", "0xA0,0x00", "A0:00", "a0-00"), between groups blanks, line ends, ',', ':' or
// '-'. Nothing (std::nullopt) for anything else, an odd digit in a group included; an
// empty list for text of separators only (callers that need a byte say so).
std::optional<std::vector<uint8_t>> parseHexBytes(std::string_view text);

// "A5"
std::string hexByte(uint8_t value);
// "A1 B2 C3" (a blank between bytes, none after the last)
std::string hexBytes(const uint8_t* data, size_t size);
inline std::string hexBytes(const std::vector<uint8_t>& data) {
    return hexBytes(data.data(), data.size());
}
// Upper-case hexadecimal, at least `width` digits, with a trailing H: "01F0H".
std::string hexAddress(uint64_t value, int width = 2);
// An index or a count as the tools take it: 0 ... 9 bare (the same in either base), from
// 10H on with the H that says it is hexadecimal: "device 1", "device 10H".
std::string hexIndex(uint64_t value);

} // namespace parvex::toolbox
