// SPDX-License-Identifier: MIT
// Numbers, byte strings and chip types as typed on the command line.
#include "Numbers.h"

#include <gtest/gtest.h>

namespace parvex::cli {
namespace {

// Hex is written with a 0x or 0X prefix, or with an H or h suffix. A plain leading 0 means octal,
// so "0120" is 80 and "08" fails, while "0FFH" is hex. Anything above max fails ("256", "100H"
// with max 255), and so do signs, spaces, empty digits, or a prefix and suffix together.
TEST(Numbers, ParsesEveryWrittenForm) {
    struct Row {
        const char* text;
        uint64_t max;
        std::optional<uint64_t> value;
    } rows[] = {
        {"80", 255, 80},
        {"0x50", 255, 0x50},
        {"0X5a", 255, 0x5A},
        {"50H", 255, 0x50},
        {"50h", 255, 0x50},
        {"FFH", 255, 0xFF},
        {"0FFH", 255, 0xFF},
        {"0", 255, 0},
        {"0120", 255, 0120},
        {"255", 255, 255},
        {"256", 255, {}},
        {"100H", 255, {}},
        {"08", 255, {}},
        {"0x", 255, {}},
        {"H", 255, {}},
        {"", 255, {}},
        {"-1", 255, {}},
        {"+1", 255, {}},
        {" 1", 255, {}},
        {"1 ", 255, {}},
        {"12x", 255, {}},
        {"0x0x5", 255, {}},
        {"50HH", 255, {}},
        {"0x50H", 255, {}},
        {"99999999999999999999999", UINT64_MAX, {}},
        {"FFFFFFFFH", UINT32_MAX, 0xFFFFFFFF},
    };
    // An overflowing 64-bit number yields nullopt rather than wrapping. "FFFFFFFFH" shows that the
    // bound is max itself, not a byte.
    for (const Row& row : rows)
        EXPECT_EQ(parseNumber(row.text, row.max), row.value) << "\"" << row.text << "\"";
}

// Bytes are written as pairs of hex digits, which may touch or be separated by spaces, colons or
// commas, with surrounding spaces allowed. An odd number of digits, a separator inside a pair, a
// non-hex digit, an empty or blank string, or a 0x prefix all give nullopt.
TEST(Numbers, ParsesHexByteStrings) {
    using Bytes = std::vector<uint8_t>;
    struct Row {
        const char* text;
        std::optional<Bytes> bytes;
    } rows[] = {
        {"A000", Bytes{0xA0, 0x00}},
        {"a0 0f", Bytes{0xA0, 0x0F}},
        {"A0:00,ff", Bytes{0xA0, 0x00, 0xFF}},
        {" 7e ", Bytes{0x7E}},
        {"A", {}},
        {"A00", {}},
        {"A 0", {}},
        {"G0", {}},
        {"", {}},
        {"  ", {}},
        {"0x50", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(parseHexBytes(row.text), row.bytes) << "\"" << row.text << "\"";
}

// The result is the chip's index in corvane::eepromTypes, so 24C01 is 0 and 24C4096 is 12, and
// case does not matter. Unknown sizes and a trailing space give nullopt. The last loop checks that
// every name in the table maps back to its own index.
TEST(Numbers, KnowsTheChipTypesInAnyCase) {
    EXPECT_EQ(parseEepromType("24C01"), 0);
    EXPECT_EQ(parseEepromType("24c02"), 1);
    EXPECT_EQ(parseEepromType("24C4096"), 12);
    for (const char* bad : {"24C03", "24C0", "", "1", "24C40960", "24C02 "})
        EXPECT_EQ(parseEepromType(bad), std::nullopt) << bad;
    for (int type = 0; type < corvane::eepromTypeCount; ++type)
        EXPECT_EQ(parseEepromType(corvane::eepromTypes[type].name), type);
}

// hexAddress pads to a width of at least 2 (or the width given) and appends H. It never truncates,
// so 0x7FFFF at width 4 keeps all five digits.
TEST(Numbers, WritesHexTheWayTheProgramsDo) {
    EXPECT_EQ(hexByte(0x0A), "0A");
    EXPECT_EQ(hexBytes({0xA1, 0xB2, 0x03}), "A1 B2 03");
    EXPECT_EQ(hexBytes({}), "");
    EXPECT_EQ(hexAddress(0x50), "50H");
    EXPECT_EQ(hexAddress(5), "05H");
    EXPECT_EQ(hexAddress(0x1F0, 4), "01F0H");
    EXPECT_EQ(hexAddress(0x7FFFF, 4), "7FFFFH");
}

} // namespace
} // namespace parvex::cli
