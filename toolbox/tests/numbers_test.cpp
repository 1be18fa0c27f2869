// SPDX-License-Identifier: MIT
// The one number rule, sizes, byte strings, and the hexadecimal forms the tools print.
#include "Numbers.h"

#include <gtest/gtest.h>

namespace parvex::toolbox {
namespace {

// Tests readNumber and its optional form parseNumber, readSize with k and M suffixes,
// numberMessage, parseHexBytes and the hex writers. Digits are read as hexadecimal, optionally
// marked by 0x or by a trailing H but not both. A failure reports its NumberProblem with value 0.
constexpr NumberProblem none = NumberProblem::None;
constexpr NumberProblem notANumber = NumberProblem::NotANumber;
constexpr NumberProblem tooLarge = NumberProblem::TooLarge;

// Leading zeros never count toward the limit, so 29 digits can still fit in a byte. A bad
// character anywhere gives NotANumber, even when the digits before it would overflow.
TEST(Numbers, AreHexadecimalInEveryWrittenForm) {
    struct Row {
        const char* text;
        uint64_t max;
        NumberProblem problem;
        uint64_t value;
    } rows[] = {
        {"80", 255, none, 0x80},
        {"10", 255, none, 0x10}, // hexadecimal, as on every screen of the programs
        {"0x50", 255, none, 0x50},
        {"0X5a", 255, none, 0x5A},
        {"50H", 255, none, 0x50},
        {"50h", 255, none, 0x50},
        {"1F", 255, none, 0x1F},
        {"1FH", 255, none, 0x1F},
        {"0x1F", 255, none, 0x1F},
        {"FFH", 255, none, 0xFF},
        {"0FFH", 255, none, 0xFF},
        {"ff", 255, none, 0xFF},
        {"0", 255, none, 0},
        {"010", 255, none, 0x10}, // never octal
        {"08", 255, none, 0x08},
        {"0120", 0xFFFF, none, 0x120},
        {"00000000000000000000000000001", 255, none, 1}, // leading zeros are no bits
        {"FFFFFFFFH", UINT32_MAX, none, 0xFFFFFFFF},
        {"FFFFFFFFFFFFFFFF", UINT64_MAX, none, UINT64_MAX},
        {"100", 255, tooLarge, 0},
        {"100H", 255, tooLarge, 0},
        {"10000000000000000", UINT64_MAX, tooLarge, 0}, // 65 bits
        {"99999999999999999999999", UINT64_MAX, tooLarge, 0},
        {"0x", 255, notANumber, 0},
        {"H", 255, notANumber, 0},
        {"", 255, notANumber, 0},
        {"-1", 255, notANumber, 0},
        {"+1", 255, notANumber, 0},
        {" 1", 255, notANumber, 0},
        {"1 ", 255, notANumber, 0},
        {"12x", 255, notANumber, 0},
        {"0x0x5", 255, notANumber, 0},
        {"50HH", 255, notANumber, 0},
        {"0x50H", 255, notANumber, 0},
        {"G", 255, notANumber, 0},
        {"99999999999999999999999Z", UINT64_MAX, notANumber, 0},
        {"4k", 0xFFFF, notANumber, 0}, // sizes only where a size is asked for
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // max is inclusive: FFFFFFFFFFFFFFFF passes with UINT64_MAX, while 100 fails with 255.
        const ParsedNumber n = readNumber(row.text, row.max);
        EXPECT_EQ(n.problem, row.problem);
        EXPECT_EQ(n.value, row.value);
        // parseNumber must agree: the value on None, nullopt on any problem.
        EXPECT_EQ(parseNumber(row.text, row.max),
                  row.problem == none ? std::optional<uint64_t>(row.value) : std::nullopt);
    }
}

// Before k or M the digits are decimal, so 64k is 65536 and 1Fk is rejected. Without a suffix
// readSize reads hex, so 100 is 256.
TEST(Numbers, SizesAlsoCountKibAndMib) {
    struct Row {
        const char* text;
        uint64_t max;
        NumberProblem problem;
        uint64_t value;
    } rows[] = {
        {"4k", UINT32_MAX, none, 4096},
        {"4K", UINT32_MAX, none, 4096},
        {"64k", UINT32_MAX, none, 65536},
        {"1M", UINT32_MAX, none, 1 << 20},
        {"1m", UINT32_MAX, none, 1 << 20},
        {"100", UINT32_MAX, none, 0x100},
        {"1FH", UINT32_MAX, none, 0x1F},
        {"1k", 1023, tooLarge, 0},
        {"1Fk", UINT32_MAX, notANumber, 0},
        {"k", UINT32_MAX, notANumber, 0},
        {"0x4k", UINT32_MAX, notANumber, 0},
        {"4kk", UINT32_MAX, notANumber, 0},
        {"-4k", UINT32_MAX, notANumber, 0},
        {"99999999999999999999M", UINT64_MAX, tooLarge, 0},
        {"17592186044416M", UINT64_MAX, tooLarge, 0}, // 2^44 MiB is 2^64 bytes
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The product is limited too: 17592186044416 MiB is 2 to the 64th bytes, one past
        // UINT64_MAX, and 1k is 1024, over a max of 1023.
        const ParsedNumber n = readSize(row.text, row.max);
        EXPECT_EQ(n.problem, row.problem);
        EXPECT_EQ(n.value, row.value);
    }
}

TEST(Numbers, TheMessageStatesTheRule) {
    // A form error appends numberRule in parentheses.
    EXPECT_EQ(numberMessage("START", "12G", readNumber("12G", 0xFF), 0xFF),
              "START \"12G\" is not a number (" + std::string(numberRule) + ")");
    // Too large states the limit in the hexAddress form, FFH.
    EXPECT_EQ(numberMessage("CELL", "1FF", readNumber("1FF", 0xFF), 0xFF),
              "CELL \"1FF\" is too large (at most FFH)");
    // The trailing true switches the wording to 'size' and quotes sizeRule.
    EXPECT_EQ(numberMessage("-n", "1x", readSize("1x", 0xFF), 0xFF, true),
              "-n \"1x\" is not a size (" + std::string(sizeRule) + ")");
    // The rule text must mention both hexadecimal and octal, matching the never-octal rows.
    EXPECT_NE(numberRule.find("hexadecimal"), std::string_view::npos);
    EXPECT_NE(numberRule.find("octal"), std::string_view::npos);
}

// One rule for parvex-cli and the programmer's Paste and Find (HexText::parseHex).
TEST(Numbers, ParsesHexByteStrings) {
    using Bytes = std::vector<uint8_t>;
    // An empty optional means rejected. Tokens may be separated by spaces, tabs, line ends,
    // colons, commas or hyphens. Each token needs an even number of digits and is split into
    // bytes, so 0x0010 gives 00 10. Separators alone give an empty list, not a failure.
    struct Row {
        const char* text;
        std::optional<Bytes> bytes;
    } rows[] = {
        {"A000", Bytes{0xA0, 0x00}},
        {"a0 0f", Bytes{0xA0, 0x0F}},
        {"A0:00,ff", Bytes{0xA0, 0x00, 0xFF}},
        {" 7e ", Bytes{0x7E}},
        {"0x50", Bytes{0x50}},
        {"0xA0,0x00", Bytes{0xA0, 0x00}},
        {"0XA0 0x0010", Bytes{0xA0, 0x00, 0x10}},
        {"a0-00", Bytes{0xA0, 0x00}},
        {"A0\r\n00\t01", Bytes{0xA0, 0x00, 0x01}},
        {"", Bytes{}},
        {"  ", Bytes{}},
        {", :", Bytes{}},
        {"A", {}},
        {"A00", {}},
        {"A 0", {}},
        {"G0", {}},
        {"0x", {}},
        {"0x5", {}},
        {"0x 50", {}},
        {"0xx50", {}},
        {"A0H", {}},
        {"A0;00", {}},
        {"A0\x80"
         "00",
         {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(parseHexBytes(row.text), row.bytes) << "\"" << row.text << "\"";
}

// hexByte pads to two digits. hexAddress pads to two digits, or to the width given, and appends H,
// growing past the width when needed, as with 7FFFFH.
TEST(Numbers, WritesHexTheWayTheProgramsDo) {
    EXPECT_EQ(hexByte(0x0A), "0A");
    EXPECT_EQ(hexBytes({0xA1, 0xB2, 0x03}), "A1 B2 03");
    EXPECT_EQ(hexBytes({}), "");
    EXPECT_EQ(hexAddress(0x50), "50H");
    // hexIndex prints 0 to 9 bare and 10 upward in hex with H and no padding, so 10 is AH.
    EXPECT_EQ(hexIndex(0), "0");
    EXPECT_EQ(hexIndex(9), "9");
    EXPECT_EQ(hexIndex(10), "AH");
    EXPECT_EQ(hexIndex(0x10), "10H");
    EXPECT_EQ(hexAddress(5), "05H");
    EXPECT_EQ(hexAddress(0x1F0, 4), "01F0H");
    EXPECT_EQ(hexAddress(0x7FFFF, 4), "7FFFFH");
}

} // namespace
} // namespace parvex::toolbox
