// SPDX-License-Identifier: MIT
// Tables for the hex conversions, and the GBK byte counts the pages feed them.
#include "AnsiText.h"
#include "HexHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A character and the nibble HexCharToNibble must give for it.
struct NibbleCase {
    char c;
    uint8_t value;
};

class NibbleTest : public testing::TestWithParam<NibbleCase> {};

TEST_P(NibbleTest, Converts) {
    EXPECT_EQ(HexCharToNibble(GetParam().c), GetParam().value);
}

// Neighbours of the digit ranges ('/', ':', '@', '`') and bytes above 0x7F must give 0, just as
// letters past F do, so a range test shifted by one would fail here.
INSTANTIATE_TEST_SUITE_P(Table, NibbleTest,
                         testing::Values(NibbleCase{'7', 7}, NibbleCase{'0', 0}, NibbleCase{'9', 9},
                                         NibbleCase{'a', 10}, NibbleCase{'A', 10},
                                         NibbleCase{'f', 15}, NibbleCase{'F', 15},
                                         NibbleCase{'G', 0}, NibbleCase{'g', 0}, NibbleCase{' ', 0},
                                         NibbleCase{'\0', 0}, NibbleCase{'/', 0},
                                         NibbleCase{':', 0}, NibbleCase{'@', 0}, NibbleCase{'`', 0},
                                         NibbleCase{'\xD6', 0}, NibbleCase{'\xC1', 0}));

struct BytesCase {
    std::string area; // the whole writable area, text included
    uint32_t count;
    Bytes bytes;       // the converted bytes at the start of the area
    std::string after; // the area after the call
};

class HexStrToBytesTest : public testing::TestWithParam<BytesCase> {};

// The string is the whole area the call may use. The result must point at its start, the bytes
// must stand there, and the entire area, unconverted rest included, must match.
TEST_P(HexStrToBytesTest, ConvertsInPlace) {
    const BytesCase& c = GetParam();
    std::string area = c.area;
    char* result = HexStrToBytes(area, c.count);
    EXPECT_EQ(result, area.data());
    EXPECT_EQ(Bytes(area.begin(), area.begin() + c.bytes.size()), c.bytes);
    EXPECT_EQ(area, c.after);
}

// Pairs become bytes over the start of the text, and the rest of the text stays. "12 34" with
// count 4 gives 0x12 from "12" and 0x03 from " 3", the blank counting 0, leaving " 34"; a count of
// 0 changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, HexStrToBytesTest,
    testing::Values(BytesCase{"0aFF",
                              4,
                              {0x0A, 0xFF},
                              "\x0A\xFF"
                              "FF"},
                    BytesCase{"12 34", 4, {0x12, 0x03}, "\x12\x03 34"},
                    BytesCase{"G1",
                              2,
                              {0x01},
                              "\x01"
                              "1"},
                    // odd count: a zero behind the last digit, which becomes a high half
                    BytesCase{std::string("ABC\0", 4),
                              3,
                              {0xAB, 0xC0},
                              std::string("\xAB\xC0"
                                          "C\0",
                                          4)},
                    BytesCase{"ABCx",
                              3,
                              {0xAB, 0xC0},
                              std::string("\xAB\xC0"
                                          "C\0",
                                          4)},
                    // odd count with no room behind: nothing written there
                    BytesCase{"ABC",
                              3,
                              {0xAB, 0xC0},
                              "\xAB\xC0"
                              "C"},
                    BytesCase{"1234", 0, {}, "1234"},
                    // a count beyond the area converts what the area holds
                    BytesCase{"1234",
                              100,
                              {0x12, 0x34},
                              "\x12\x34"
                              "34"},
                    BytesCase{"\r\n41",
                              4,
                              {0x00, 0x41},
                              std::string("\0\x41"
                                          "41",
                                          4)},
                    // a Chinese character is two bytes that are no digits
                    BytesCase{"\xD6\xD0"
                              "12",
                              4,
                              {0x00, 0x12},
                              std::string("\0\x12"
                                          "12",
                                          4)}));

// 9000 'f' characters would make 4500 bytes, but only the first 4095 become 0xFF. The other 4905
// characters stay 'f', with no NUL since the count is even.
TEST(HexStrToBytesLimit, ConvertsAtMost4095Bytes) {
    std::string area(9000, 'f');
    HexStrToBytes(area, 9000);
    EXPECT_EQ(area.find_first_not_of('\xFF'), 4095u);
    EXPECT_EQ(area.substr(4095), std::string(9000 - 4095, 'f'));
}

struct UIntCase {
    std::string text;
    uint32_t value;
};

class HexStrToUIntTest : public testing::TestWithParam<UIntCase> {};

TEST_P(HexStrToUIntTest, Converts) {
    EXPECT_EQ(HexStrToUInt(GetParam().text), GetParam().value) << GetParam().text;
}

// The whole text must be hex digits, so a blank, a 0x prefix, an H suffix or a two-byte character
// gives 0. Past 32 bits the value holds at 0xFFFFFFFF, but a non-digit anywhere still gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, HexStrToUIntTest,
    testing::Values(UIntCase{"400", 1024}, UIntCase{"ff", 255}, UIntCase{"0A", 10},
                    UIntCase{"fFfF", 0xFFFF}, UIntCase{"FFFFFFFF", 0xFFFFFFFF}, UIntCase{"", 0},
                    UIntCase{" 10", 0}, UIntCase{"10 ", 0}, UIntCase{"0x10", 0}, UIntCase{"10H", 0},
                    UIntCase{"G", 0}, UIntCase{"\xD6\xD0", 0},
                    // longer than 8 characters: leading zeros do not count
                    UIntCase{"0000000010", 0x10}, UIntCase{"000000000", 0},
                    UIntCase{"00000000FFFFFFFF", 0xFFFFFFFF},
                    // more digits than 32 bits hold: the largest value
                    UIntCase{"100000000", 0xFFFFFFFF}, UIntCase{"123456789ABCDEF", 0xFFFFFFFF},
                    UIntCase{"123456789ABCDEFG", 0}));

struct FormatCase {
    Bytes bytes;
    size_t outSize;
    std::string text;
};

class FormatHexBytesTest : public testing::TestWithParam<FormatCase> {};

// The area is filled with '#', so any byte written after the terminating zero shows.
TEST_P(FormatHexBytesTest, Formats) {
    const FormatCase& c = GetParam();
    std::string out(c.outSize, '#');
    FormatHexBytes(c.bytes, out);
    EXPECT_EQ(std::string(out.c_str()), c.text);
    // nothing written behind the terminating zero
    if (c.outSize > c.text.size() + 1) {
        EXPECT_EQ(out.substr(c.text.size() + 1), std::string(c.outSize - c.text.size() - 1, '#'));
    }
}

// Each byte is two upper-case digits and a blank, then a zero ends the text. 9 characters hold two
// groups (6 + 1) but not three (10), and 3 characters cannot hold "9F " plus the zero, so that
// text is empty.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatHexBytesTest,
    testing::Values(FormatCase{{0x00, 0x05, 0x10, 0xAB, 0xFF}, 16, "00 05 10 AB FF "},
                    FormatCase{{0x0A, 0xFF}, 100, "0A FF "}, FormatCase{{}, 1, ""},
                    // an area too small takes the whole groups that fit
                    FormatCase{{0x00, 0x05, 0x10}, 9, "00 05 "}, FormatCase{{0x9F}, 3, ""},
                    FormatCase{{0x9F}, 4, "9F "}));

// All 256 values go into an area of exactly 3 * 256 + 1, so the last group and the zero just fit.
TEST(FormatHexBytesEveryByte, AsTwoUpperCaseDigitsAndABlank) {
    Bytes bytes(256);
    std::string expected;
    for (int b = 0; b < 256; ++b) {
        bytes[b] = static_cast<uint8_t>(b);
        char group[4];
        std::snprintf(group, sizeof group, "%02X ", b);
        expected += group;
    }
    std::string out(3 * 256 + 1, '#');
    FormatHexBytes(bytes, out);
    EXPECT_EQ(std::string(out.c_str()), expected);
}

// An empty area makes the call return nullptr with nothing written.
TEST(FormatHexBytesEmptyArea, WritesNothing) {
    const Bytes bytes{1, 2};
    EXPECT_EQ(FormatHexBytes(bytes, std::span<char>()), nullptr);
}

struct AnsiCase {
    QString text;
    std::string bytes;
};

class AnsiTextTest : public testing::TestWithParam<AnsiCase> {};

// ToAnsi turns a QString into the bytes of code page 936: ASCII unchanged, each Chinese character
// as two bytes.
TEST_P(AnsiTextTest, CountsBytesOfCodePage936) {
    EXPECT_EQ(ToAnsi(GetParam().text), GetParam().bytes);
}

// The emoji is two UTF-16 units, yet it becomes one '?'.
INSTANTIATE_TEST_SUITE_P(Table, AnsiTextTest,
                         testing::Values(AnsiCase{QStringLiteral("0aFF"), "0aFF"},
                                         AnsiCase{QStringLiteral("中"), "\xD6\xD0"},
                                         AnsiCase{QStringLiteral("设备1"), "\xC9\xE8\xB1\xB8"
                                                                           "1"},
                                         AnsiCase{QStringLiteral("\r\n"), "\r\n"},
                                         // what the code page cannot hold becomes '?'
                                         AnsiCase{QString::fromUtf8("a\xF0\x9F\x98\x80"
                                                                    "b"),
                                                  "a?b"},
                                         AnsiCase{QString(), ""}));

TEST(AnsiText, ChineseCharacterCountsTwoInTheConversions) {
    // "中" then "12": the character is one byte pair of non-digits, then 12H.
    std::string area = ToAnsi(QStringLiteral("中12"));
    ASSERT_EQ(area.size(), 4u);
    HexStrToBytes(area, 4);
    EXPECT_EQ(static_cast<uint8_t>(area[0]), 0x00);
    EXPECT_EQ(static_cast<uint8_t>(area[1]), 0x12);
    // The full-width digit's code-page bytes are no ASCII digits, so the value is 0.
    EXPECT_EQ(HexStrToUInt(ToAnsi(QStringLiteral("１"))), 0u); // a full-width digit
}

// FromAnsi reverses ToAnsi; a byte that is not valid in the code page, here a lone 0xFF, becomes
// '?'.
TEST(AnsiText, RoundTrips) {
    EXPECT_EQ(FromAnsi("\xD6\xD0"
                       "AB "),
              QStringLiteral("中AB "));
    EXPECT_EQ(FromAnsi(ToAnsi(QStringLiteral("24全系列EEPROM读写"))),
              QStringLiteral("24全系列EEPROM读写"));
    EXPECT_EQ(FromAnsi("A\xFF"), QStringLiteral("A?"));
}

// Every ASCII byte, control characters and DEL included, is the same in both encodings;
// one character beyond them in a long text still goes through the code page.
TEST(AnsiText, AsciiIsTheSameInBothAndTheRestIsConverted) {
    // Starts at 1, not 0, so no NUL enters the text.
    std::string ascii;
    for (int c = 1; c < 0x80; ++c)
        ascii += static_cast<char>(c);
    const QString text = QString::fromLatin1(ascii.data(), qsizetype(ascii.size()));
    EXPECT_EQ(ToAnsi(text), ascii);
    EXPECT_EQ(FromAnsi(ascii), text);

    const std::string hex(8190, 'A');
    EXPECT_EQ(ToAnsi(QString::fromLatin1(hex.data(), qsizetype(hex.size())) + u'中'),
              hex + "\xD6\xD0");
    EXPECT_EQ(FromAnsi(hex + "\xD6\xD0"),
              QString::fromLatin1(hex.data(), qsizetype(hex.size())) + u'中');
}

// An empty problem text means the code page the fields use is available.
TEST(AnsiText, CodePageOfTheFieldsIsThere) {
    EXPECT_EQ(AnsiCodePageProblem(), QString());
}

// For a code page that cannot be found, the message must name both that code page and iconv.
TEST(AnsiText, MissingCodePageIsNamed) {
    const QString problem = AnsiCodePageProblem("NO-SUCH-CODE-PAGE");
    EXPECT_TRUE(problem.contains(QStringLiteral("NO-SUCH-CODE-PAGE"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("iconv"))) << problem.toStdString();
}

// maxBytes is the byte budget in code page 936; fitting is the number of UTF-16 units in the
// longest prefix within it.
struct PrefixCase {
    QString text;
    size_t maxBytes;
    qsizetype fitting;
};

class AnsiPrefixTest : public testing::TestWithParam<PrefixCase> {};

TEST_P(AnsiPrefixTest, LongestPrefixThatFits) {
    EXPECT_EQ(AnsiPrefixFitting(GetParam().text, GetParam().maxBytes), GetParam().fitting);
}

// A character is never split. "5中" in 2 bytes keeps only "5", because the character would make 3,
// and "中中中中" in 7 keeps three (6 bytes). For "a", an emoji and "b" in 2 bytes, 'a' and the one '?'
// fill the budget, and the prefix is 3 units since the emoji takes two.
INSTANTIATE_TEST_SUITE_P(
    Table, AnsiPrefixTest,
    testing::Values(
        PrefixCase{QString(), 0, 0}, PrefixCase{QStringLiteral("12"), 2, 2},
        PrefixCase{QStringLiteral("123"), 2, 2}, PrefixCase{QStringLiteral("中5"), 2, 1},
        PrefixCase{QStringLiteral("5中"), 2, 1}, PrefixCase{QStringLiteral("中中中中"), 6, 3},
        PrefixCase{QStringLiteral("中中中中"), 7, 3}, PrefixCase{QStringLiteral("中"), 1, 0},
        // a character the code page lacks is one '?'; its two halves stay together
        PrefixCase{QString::fromUtf8("a\xF0\x9F\x98\x80"
                                     "b"),
                   2, 3},
        PrefixCase{QString::fromUtf8("ab\xF0\x9F\x98\x80"), 2, 2},
        PrefixCase{QString(10000, QLatin1Char('7')), 8, 8}));
