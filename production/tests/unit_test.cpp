// SPDX-License-Identifier: MIT
// Field rendering, the CRCs against their published check values, and a unit's image
// with its CRC computed over the bytes as written.
#include "Crc.h"
#include "Job.h"
#include "TestFolder.h"
#include "Unit.h"

#include <gmock/gmock.h>

namespace parvex::production {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the characters without a terminator, so text("00") is the two bytes 0x30 0x30, compared
// byte for byte with what renderField returns.
Bytes text(const std::string& s) {
    return {s.begin(), s.end()};
}

// Every render in this file gets this same instant, so date fields give the same bytes on each
// run.
const std::time_t when = 1797529205; // 2026-12-17 17:40:05 UTC

// One row of the rendering table: a field, the serial it is rendered for, and the exact bytes it
// must give; `name` becomes the test's name.
struct Rendering {
    const char* name;
    Field field;
    uint64_t serial;
    Bytes expected;
};

// Sets only kind and size; the MAC and date helpers below start from this and add the one member
// their kind needs.
Field make(FieldKind kind, uint32_t size) {
    Field f;
    f.kind = kind;
    f.size = size;
    return f;
}

// The serial is added to macBase across all six bytes, so 0x0200000010FF + 1 carries into the
// fifth byte and gives 02 00 00 00 11 00, as the macCarries row checks.
Field mac(uint64_t base) {
    Field f = make(FieldKind::Mac, 6);
    f.macBase = base;
    return f;
}

// The layout is a pattern over `when`; the dayOfYear row shows that "%%" comes out as a single
// '%'.
Field date(const std::string& layout, uint32_t size) {
    Field f = make(FieldKind::Date, size);
    f.layout = layout;
    return f;
}

// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const Rendering& c, std::ostream* os) {
    *os << c.name;
}

class FieldRendering : public ::testing::TestWithParam<Rendering> {};

// Runs once per row of `renderings`, rendering the row's field for its serial at the shared
// `when`.
TEST_P(FieldRendering, rendersBytes) {
    EXPECT_EQ(renderField(GetParam().field, GetParam().serial, when), GetParam().expected);
}

// Worked rows: decimal pads with zeros to the size (42 in 6 gives "000042"); hex is uppercase and
// zero-padded; BinaryBE puts the most significant byte first and BinaryLE the least; Bcd packs two
// decimal digits per byte (123456 gives 12 34 56, 7 in two bytes gives 00 07).
const Rendering renderings[] = {
    {"decimal", make(FieldKind::Decimal, 6), 42, text("000042")},
    {"decimalFull", make(FieldKind::Decimal, 3), 999, text("999")},
    {"decimalZero", make(FieldKind::Decimal, 2), 0, text("00")},
    {"hex", make(FieldKind::Hex, 4), 0xBEEF, text("BEEF")},
    {"hexPadded", make(FieldKind::Hex, 6), 255, text("0000FF")},
    {"bigEndian", make(FieldKind::BinaryBE, 3), 0x123456, {0x12, 0x34, 0x56}},
    {"littleEndian", make(FieldKind::BinaryLE, 3), 0x123456, {0x56, 0x34, 0x12}},
    {"bigEndian8", make(FieldKind::BinaryBE, 8), 0x0102030405060708, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"littleEndian1", make(FieldKind::BinaryLE, 1), 0xAB, {0xAB}},
    {"bcd", make(FieldKind::Bcd, 3), 123456, {0x12, 0x34, 0x56}},
    {"bcdPadded", make(FieldKind::Bcd, 2), 7, {0x00, 0x07}},
    {"mac", mac(0x020000001000), 0x2A, {0x02, 0, 0, 0, 0x10, 0x2A}},
    {"macCarries", mac(0x0200000010FF), 1, {0x02, 0, 0, 0, 0x11, 0x00}},
    {"dateTime", date("%Y%m%d-%H%M%S", 15), 1, text("20261217-174005")},
    {"dayOfYear", date("%y%j%%", 6), 1, text("26351%")},
};

// The row's name becomes the test's name suffix, so each name must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, FieldRendering, ::testing::ValuesIn(renderings),
                         [](const auto& info) { return std::string(info.param.name); });

// One input with its expected CRC-16 and CRC-32, so both functions are checked on the same bytes.
struct CrcCase {
    const char* name;
    Bytes input;
    uint16_t crc16;
    uint32_t crc32;
};

void PrintTo(const CrcCase& c, std::ostream* os) {
    *os << c.name;
}

class CrcReference : public ::testing::TestWithParam<CrcCase> {};

TEST_P(CrcReference, matchesCheckValues) {
    EXPECT_EQ(crc16Ccitt(GetParam().input), GetParam().crc16);
    EXPECT_EQ(crc32(GetParam().input), GetParam().crc32);
}

// 256 bytes holding 0, 1, ... 255, so every byte value goes through both CRCs once.
Bytes counting() {
    Bytes b(256);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(i);
    return b;
}

// The "check" row is the nine ASCII digits, the input the published check values are given for.
const CrcCase crcCases[] = {
    {"check", text("123456789"), 0x29B1, 0xCBF43926},
    {"empty", {}, 0xFFFF, 0x00000000},
    {"oneByte", text("A"), 0xB915, 0xD3D99E8B},
    {"counting", counting(), 0x3FBD, 0x29058C73},
};

INSTANTIATE_TEST_SUITE_P(Table, CrcReference, ::testing::ValuesIn(crcCases),
                         [](const auto& info) { return std::string(info.param.name); });

// job() writes a 16-byte image of 'x' into the test folder, then parses a job naming that image
// and serials 1 to 9999, with the caller's field tables appended; the folder is passed so the job
// can find img.bin.
class UnitTest : public testing::TestFolder {
protected:
    Job job(const std::string& fields) {
        put("img.bin", std::string(16, 'x'));
        return parseJob(
            "chip = \"24C02\"\nimage = \"img.bin\"\n[serial]\nfirst = 1\nlast = 9999\n" + fields,
            "job.toml", dir_.string());
    }
};

// The serial lands at 0x0C-0x0F, the CRC-16 covers 0000H-000FH and is written big-endian at 0x10,
// and the CRC-32 covers 0000H-0011H, so it includes the CRC-16 as written: fields must be applied
// in the order listed.
TEST_F(UnitTest, fieldsOverTheImageThenTheCrcOverTheResult) {
    const Job j = job("[[field]]\nname = \"sn\"\nkind = \"decimal\"\nat = 0x0C\nsize = 4\n"
                      "[[field]]\nname = \"crc\"\nkind = \"crc16\"\nat = 0x10\nfrom = 0\n"
                      "length = 0x10\n"
                      "[[field]]\nname = \"all\"\nkind = \"crc32\"\nat = 0x20\nfrom = 0\n"
                      "length = 0x12\norder = \"le\"\n");
    const UnitImage unit = renderUnit(j, 1234, when);
    // The expected bytes are built by hand: twelve 'x' from the image, then "1234" from the field,
    // then the CRC-16 high byte first.
    Bytes expected = text("xxxxxxxxxxxx1234");
    const uint16_t c16 = crc16Ccitt(expected);
    expected.push_back(static_cast<uint8_t>(c16 >> 8));
    expected.push_back(static_cast<uint8_t>(c16));
    // Taken over all 18 bytes, the CRC-16 included, matching the CRC-32 field's length 0x12.
    const uint32_t c32 = crc32(expected);
    ASSERT_EQ(unit.image.size(), 2u); // 0000H-0011H, and the CRC-32 at 0020H
    EXPECT_EQ(unit.image[0].address, 0u);
    EXPECT_EQ(unit.image[0].bytes, expected);
    EXPECT_EQ(unit.image[1].address, 0x20u);
    EXPECT_EQ(unit.image[1].bytes,
              (Bytes{static_cast<uint8_t>(c32), static_cast<uint8_t>(c32 >> 8),
                     static_cast<uint8_t>(c32 >> 16), static_cast<uint8_t>(c32 >> 24)}));
    using ::testing::Pair;
    // Four hex digits and the terminator; the crc field is reported as uppercase, zero-padded hex,
    // and the third field's text is not checked.
    char crcText[5];
    std::snprintf(crcText, sizeof crcText, "%04X", c16);
    EXPECT_THAT(unit.fields,
                ::testing::ElementsAre(Pair("sn", "1234"), Pair("crc", crcText), ::testing::_));
    // The unit checksum is a CRC-32 over each segment's address as four big-endian bytes followed
    // by its bytes: 00 00 00 00 and the 18 bytes, then 00 00 00 20 and the four CRC-32 bytes.
    Bytes all{0, 0, 0, 0};
    all.insert(all.end(), expected.begin(), expected.end());
    all.insert(all.end(), {0, 0, 0, 0x20});
    all.insert(all.end(), unit.image[1].bytes.begin(), unit.image[1].bytes.end());
    EXPECT_EQ(unit.checksum, crc32(all));
    // A block that ends in its own CRC-32 still gets a checksum of its own.
    EXPECT_NE(renderUnit(j, 1235, when).checksum, unit.checksum);
}

// A two-byte big-endian serial at 0x40, past the 16-byte image, so it forms a segment of its own.
TEST_F(UnitTest, everySerialGivesItsOwnImage) {
    const Job j = job("[[field]]\nname = \"sn\"\nkind = \"be\"\nat = 0x40\nsize = 2\n");
    // The same serial at the same `when` must give equal images; different serials must differ.
    EXPECT_NE(renderUnit(j, 1, when).image, renderUnit(j, 2, when).image);
    EXPECT_EQ(renderUnit(j, 2, when).image, renderUnit(j, 2, when).image);
    // back() is the segment at 0x40, and 0x0102 comes out most significant byte first.
    EXPECT_EQ(renderUnit(j, 0x0102, when).image.back().bytes, (Bytes{1, 2}));
}

} // namespace
} // namespace parvex::production
