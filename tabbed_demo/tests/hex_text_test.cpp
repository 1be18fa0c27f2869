// SPDX-License-Identifier: MIT
// The hex text conversions, case by case.
#include "Module1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Module1;

namespace {

// One text for HexTextToLong, with the value, the overflow flag and the text the caller's variable
// holds after the call.
struct LongCase {
    const char16_t* text;
    const char16_t* trimmed; // the caller's variable afterwards
    int32_t value;
    bool tooLarge;
};

class HexTextToLongTest : public testing::TestWithParam<LongCase> {};

TEST_P(HexTextToLongTest, Converts) {
    const LongCase& c = GetParam();
    QString text = QString::fromUtf16(c.text);
    // The flag starts opposite to the expected one, so a conversion that never sets it fails the
    // next check.
    bool tooLarge = !c.tooLarge;
    EXPECT_EQ(HexTextToLong(text, &tooLarge), c.value);
    EXPECT_EQ(tooLarge, c.tooLarge);
    // The caller's string is changed in place: spaces at both ends go, but a tab stays and counts
    // as a non-digit.
    EXPECT_EQ(text, QString::fromUtf16(c.trimmed));
}

// Digits after the first non-digit count only as places. 1G5 keeps the 1 and its two places: 1 x
// 16 x 16 = 0x100. 1G0000000 gives 1 x 16^8 = 0x100000000, which is above 0x7FFFFFFF, so it is
// refused at 0x7FFFFFFF. 7G000000 gives 7 x 16^7 = 0x70000000, which fits. Leading zeros add
// nothing, so the 24-character text still fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexTextToLongTest,
    testing::Values(LongCase{u"", u"", 0, false}, LongCase{u"   ", u"", 0, false},
                    LongCase{u" 1f ", u"1f", 0x1F, false}, LongCase{u"1F", u"1F", 0x1F, false},
                    LongCase{u"aBcD", u"aBcD", 0xABCD, false},
                    LongCase{u"7FFFFFFF", u"7FFFFFFF", 0x7FFFFFFF, false},
                    LongCase{u"0000000010", u"0000000010", 0x10, false},
                    LongCase{u"00000000000000007fffffff", u"00000000000000007fffffff", 0x7FFFFFFF,
                             false},
                    // A non-digit wipes out everything right of it.
                    LongCase{u"1G5", u"1G5", 0x100, false}, LongCase{u"1 2", u"1 2", 0x100, false},
                    LongCase{u"ABCDEFG", u"ABCDEFG", 0xABCDEF0, false},
                    LongCase{u"G12", u"G12", 0, false}, LongCase{u"0x10", u"0x10", 0, false},
                    LongCase{u"10h", u"10h", 0x100, false}, LongCase{u"\t5", u"\t5", 0, false},
                    LongCase{u"5\t", u"5\t", 0x50, false},
                    LongCase{u"\uFF11", u"\uFF11", 0, false}, // a full-width digit is no digit
                    LongCase{u"-1", u"-1", 0, false},
                    // Too large for 32 bits: refused, never wrapped.
                    LongCase{u"80000000", u"80000000", 0x7FFFFFFF, true},
                    LongCase{u"100000000", u"100000000", 0x7FFFFFFF, true},
                    LongCase{u"FFFFFFFFFFFFFFFF1", u"FFFFFFFFFFFFFFFF1", 0x7FFFFFFF, true},
                    LongCase{u"1G0000000", u"1G0000000", 0x7FFFFFFF, true},
                    // ...unless a non-digit left of the excess wipes it out.
                    LongCase{u"G123456789", u"G123456789", 0, false},
                    LongCase{u"7G000000", u"7G000000", 0x70000000, false}));

// One HexTextToBytes call: the text, the length asked for and the bytes expected at the front of
// the buffer.
struct BytesCase {
    const char16_t* text;
    int32_t length;
    std::vector<uint8_t> bytes; // the first length bytes of the buffer
};

class HexTextToBytesTest : public testing::TestWithParam<BytesCase> {};

TEST_P(HexTextToBytesTest, SetsExactlyLengthBytes) {
    const BytesCase& c = GetParam();
    TransferBuffer buffer;
    // 0xEE marks every byte the conversion must leave alone.
    buffer.bytes.fill(0xEE);
    const QString text = QString::fromUtf16(c.text);
    HexTextToBytes(text, buffer, c.length);
    EXPECT_EQ(text, QString::fromUtf16(c.text)); // left unchanged
    const std::vector<uint8_t> set(buffer.bytes.begin(), buffer.bytes.begin() + c.bytes.size());
    EXPECT_EQ(set, c.bytes);
    for (size_t i = c.bytes.size(); i < buffer.bytes.size(); ++i)
        ASSERT_EQ(buffer.bytes[i], 0xEE) << "byte " << i << " written";
}

// Only the first 2 x length characters are read, in pairs from the start. A pair that is not two
// hex digits is skipped, and the bytes not filled up to length become zero. So a1zzc3 with length
// 3 gives A1, skips zz, puts C3 second and a zero third. 12 34 with length 2 reads 12 and the
// spoiled pair ' 3', so the second byte is zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexTextToBytesTest,
    testing::Values(BytesCase{u"a1B2c3", 3, {0xA1, 0xB2, 0xC3}},
                    BytesCase{u"a1zzc3", 3, {0xA1, 0xC3, 0x00}}, BytesCase{u"1", 1, {0x00}},
                    BytesCase{u"", 2, {0x00, 0x00}}, BytesCase{u"1234", 2, {0x12, 0x34}},
                    BytesCase{u"12 34", 2, {0x12, 0x00}},
                    BytesCase{u"123456", 2, {0x12, 0x34}}, // only 2 x length characters
                    BytesCase{u" A001", 2, {0x00, 0x00}},  // the blank spoils the first pair
                    BytesCase{u"01\r\n02", 3, {0x01, 0x02, 0x00}},
                    BytesCase{u"ffFF00", 3, {0xFF, 0xFF, 0x00}}, BytesCase{u"1234", 0, {}},
                    BytesCase{u"1234", -5, {}}));

// The text holds far more pairs than the buffer and the length runs 100 past it, yet every byte
// reads 0xAA and writing stops at the buffer's end.
TEST(HexTextToBytes, NeverWritesPastTheBuffer) {
    auto buffer = std::make_unique<TransferBuffer>();
    HexTextToBytes(QString(10000, u'A'), *buffer, TransferBufferSize + 100);
    for (uint8_t b : buffer->bytes)
        ASSERT_EQ(b, 0xAA);
}

struct DigitCase {
    const char16_t* text;
    uint8_t value;
};

class HexDigitValueTest : public testing::TestWithParam<DigitCase> {};

TEST_P(HexDigitValueTest, Values) {
    EXPECT_EQ(HexDigitValue(QString::fromUtf16(GetParam().text)), GetParam().value);
}

// 255 means no digit. Only a one-character string of 0-9, A-F or a-f has a value. The empty
// string, a letter past F, the ASCII characters just outside the digit and letter ranges and a
// full-width letter all give 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexDigitValueTest,
    testing::Values(DigitCase{u"0", 0}, DigitCase{u"9", 9}, DigitCase{u"A", 10},
                    DigitCase{u"F", 15}, DigitCase{u"a", 10}, DigitCase{u"f", 15},
                    DigitCase{u"g", 255}, DigitCase{u"G", 255}, DigitCase{u" ", 255},
                    DigitCase{u"", 255}, DigitCase{u"/", 255}, DigitCase{u":", 255},
                    DigitCase{u"@", 255}, DigitCase{u"`", 255}, DigitCase{u"\uFF21", 255}));

struct ByteCase {
    uint8_t byte;
    const char* text;
};

class ByteToHexTest : public testing::TestWithParam<ByteCase> {};

TEST_P(ByteToHexTest, TwoUpperCaseDigits) {
    EXPECT_EQ(ByteToHex(GetParam().byte), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Cases, ByteToHexTest,
                         testing::Values(ByteCase{0, "00"}, ByteCase{10, "0A"}, ByteCase{15, "0F"},
                                         ByteCase{16, "10"}, ByteCase{171, "AB"},
                                         ByteCase{255, "FF"}));

// All 256 values are checked against printf's %02X: two digits, upper case, leading zero kept.
TEST(ByteToHex, EveryByteAsPrintfWritesIt) {
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(ByteToHex(static_cast<uint8_t>(b)), QString::asprintf("%02X", b)) << b;
}

struct ShownCase {
    std::vector<uint8_t> bytes;
    const char* text;
};

class BytesToHexTextTest : public testing::TestWithParam<ShownCase> {};

TEST_P(BytesToHexTextTest, GroupsOfTwoDigitsAndABlank) {
    EXPECT_EQ(BytesToHexText(GetParam().bytes), QString::fromLatin1(GetParam().text));
}

// Every byte is followed by a blank, the last one included; no bytes give an empty text.
INSTANTIATE_TEST_SUITE_P(Cases, BytesToHexTextTest,
                         testing::Values(ShownCase{{}, ""}, ShownCase{{0x00}, "00 "},
                                         ShownCase{{0x00, 0x05, 0x10, 0xAB, 0xFF},
                                                   "00 05 10 AB FF "}));

// i x 37 + 11, taken modulo 256, walks through every byte value because 37 is odd. The text has
// three characters per byte: two digits and a blank.
TEST(BytesToHexText, AFullBufferIsEachByteToHexAndABlank) {
    std::vector<uint8_t> bytes(Module1::TransferBufferSize);
    QString expected;
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
        expected += ByteToHex(bytes[i]) + u' ';
    }
    const QString text = BytesToHexText(bytes);
    EXPECT_EQ(text.size(), 3 * qsizetype(bytes.size()));
    EXPECT_EQ(text, expected);
}

struct LengthCase {
    int32_t length;
    const char* text;
};

class LengthToHexTest : public testing::TestWithParam<LengthCase> {};

TEST_P(LengthToHexTest, NoLeadingZeros) {
    EXPECT_EQ(LengthToHex(GetParam().length), QString::fromLatin1(GetParam().text));
}

// No leading zeros, and a negative length shows as its 32-bit pattern: -1 gives FFFFFFFF.
INSTANTIATE_TEST_SUITE_P(Cases, LengthToHexTest,
                         testing::Values(LengthCase{0, "0"}, LengthCase{10, "A"},
                                         LengthCase{16, "10"}, LengthCase{0x1000, "1000"},
                                         LengthCase{0x7FFFFFFF, "7FFFFFFF"},
                                         LengthCase{-1, "FFFFFFFF"}));

} // namespace
