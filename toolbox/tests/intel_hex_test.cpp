// SPDX-License-Identifier: MIT
// Intel HEX in and out, and the choice of a file's format by its name.
#include "Image.h"

#include <gtest/gtest.h>

namespace parvex::toolbox {
namespace {

using Bytes = std::vector<uint8_t>;

// Tests parseIntelHex, formatIntelHex, fileFormatOfName and parseFileFormat. Reading must do
// several things: join adjacent records into one block, sort blocks by address, and place data by
// extended linear records (type 04, value shifted 16 bits) and extended segment records (type 02,
// value times 16). It must also skip the start address record and accept CR LF, blank lines and
// lower-case digits. Bad input raises HexFileError with a line number, and written text must read
// back unchanged.
TEST(IntelHex, ReadsDataAtEveryKindOfAddress) {
    struct Row {
        const char* name;
        const char* text;
        Image image;
    } rows[] = {
        {"plain", ":0400100001020304E2\n:00000001FF\n", {{0x10, {1, 2, 3, 4}}}},
        {"CR LF and blank lines", ":0100000041BE\r\n\r\n:00000001FF\r\n", {{0, {0x41}}}},
        {"adjacent records join",
         ":020000001122CB\n:02000200334485\n:00000001FF\n",
         {{0, {0x11, 0x22, 0x33, 0x44}}}},
        {"records out of order sort",
         ":0100050055A5\n:0100000011EE\n:00000001FF\n",
         {{0, {0x11}}, {5, {0x55}}}},
        {"extended linear", ":020000040001F9\n:01000200AA53\n:00000001FF\n", {{0x10002, {0xAA}}}},
        {"extended segment", ":020000021000EC\n:01000100BB43\n:00000001FF\n", {{0x10001, {0xBB}}}},
        {"start address ignored",
         ":0400000500001000E7\n:0100000011EE\n:00000001FF\n",
         {{0, {0x11}}}},
        {"lower case digits", ":0100000041be\n:00000001ff\n", {{0, {0x41}}}},
        {"empty data record", ":0000000000\n:00000001FF\n", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parseIntelHex(row.text), row.image);
    }
}

// Each row gives the line the error must report and a fragment of its message. A missing
// end-of-file record is reported one line past the text, and a lone ':' after that record counts
// as trailing text, not as a short record.
TEST(IntelHex, NamesTheLineOfABadRecord) {
    struct Row {
        const char* text;
        size_t line;
        const char* says;
    } rows[] = {
        {":0100000041BF\n:00000001FF\n", 1, "checksum BFH is wrong, the record needs BEH"},
        {":0100000041BE\n0100000041BE\n:00000001FF\n", 2, "must start with ':'"},
        {":0100000041B\n:00000001FF\n", 1, "odd number"},
        {":01000000G1BE\n:00000001FF\n", 1, "\"G1\" is not a hex byte"},
        {":020000004100BC\n:00000001FF\n", 1, "checksum"},
        {":0200000041BD\n:00000001FF\n", 1, "says 2 data bytes but holds 1"},
        {":0000\n", 1, "too short"},
        {":0100000041BE\n", 2, "ends without an end-of-file record"},
        {"", 1, "ends without an end-of-file record"},
        {":00000001FF\n:0100000041BE\n", 2, "after the end-of-file record"},
        {":0100000006F9\n:00000001FF\n:", 3, "after the end-of-file record"},
        {":0100000041BE\n:0100000042BD\n:00000001FF\n", 2,
         "address 0000H was already given on line 1"},
        {":020000001122CB\n:0100010033CB\n:00000001FF\n", 2, "already given on line 1"},
        {":0100060041B8\n:0100000006F9\n:080000000102030405060708D4\n:00000001FF\n", 3,
         "address 0000H was already given on line 2"},
        {":0100000041BE\n:00000006FA\n:00000001FF\n", 2, "unknown record type 06H"},
        {":01000001FFFF\n", 1, "end-of-file record must hold 0 bytes"},
        {":0100000400FB\n:00000001FF\n", 1, "extended linear address record must hold 2"},
        {":00000000 00\n:00000001FF\n", 1, "odd number"},
        {":0000000 0000\n:00000001FF\n", 1, "\"0 \" is not a hex byte"},
    };
    // Spaces are characters here: ':00000000 00' has an odd count after the colon, while ':0000000
    // 0000' is even and fails on the pair '0 '.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            parseIntelHex(row.text);
            ADD_FAILURE() << "accepted";
        } catch (const HexFileError& e) {
            EXPECT_EQ(e.line(), row.line);
            EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << e.what();
            // Every message must also begin with 'line N: ', checked as a prefix by rfind from
            // position 0.
            EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(row.line) + ": ", 0), 0u)
                << e.what();
        }
    }
}

TEST(IntelHex, WritesRecordsOfSixteenWithinEach64KiBBlock) {
    const Bytes bytes{0x01, 0x02, 0x03};
    // Checksum: 03+00+10+00+01+02+03 is 19H, and its two's complement is E7H.
    EXPECT_EQ(formatIntelHex(0x0010, bytes.data(), bytes.size()),
              ":03001000010203E7\n:00000001FF\n");
    // Above FFFFH, an extended linear address record giving 0001 comes first, then the data at
    // offset 0002.
    EXPECT_EQ(formatIntelHex(0x10002, bytes.data(), 1),
              ":020000040001F9\n:0100020001FC\n:00000001FF\n");
    EXPECT_EQ(formatIntelHex(0, nullptr, 0), ":00000001FF\n");

    // Crossing 10000H: the last record before it is cut short, then the block changes.
    Bytes run(40);
    for (size_t i = 0; i < run.size(); ++i)
        run[i] = static_cast<uint8_t>(i);
    const std::string text = formatIntelHex(0xFFF8, run.data(), run.size());
    // From FFF8H only eight bytes fit before 10000H, so the first record is cut to 08.
    EXPECT_EQ(text.substr(0, text.find('\n')), ":08FFF8000001020304050607E5");
    // The next sixteen bytes follow the 0001 block record at offset 0000.
    EXPECT_NE(text.find("\n:020000040001F9\n:10000000"), std::string::npos) << text;
}

TEST(IntelHex, ReadsBackWhatItWrites) {
    for (const uint64_t start : {uint64_t(0), uint64_t(0x7), uint64_t(0xFFF0), uint64_t(0x6FFF3)}) {
        // 0x12345 % 70000 is 4565 bytes, so starts FFF0H and 6FFF3H cross a 64 KiB boundary, and
        // the records must rejoin into one block.
        Bytes bytes(0x12345 % 70000);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + start);
        const Image image = parseIntelHex(formatIntelHex(start, bytes.data(), bytes.size()));
        ASSERT_EQ(image.size(), 1u) << start;
        EXPECT_EQ(image[0].address, start);
        EXPECT_EQ(image[0].bytes, bytes);
    }
}

TEST(ImageFormat, ChoosesByNameAndByOption) {
    EXPECT_EQ(fileFormatOfName("chip.hex"), FileFormat::IntelHex);
    EXPECT_EQ(fileFormatOfName("CHIP.IHEX"), FileFormat::IntelHex);
    EXPECT_EQ(fileFormatOfName("chip.bin"), FileFormat::Binary);
    // A name with no dot has no extension, so it falls back to Binary.
    EXPECT_EQ(fileFormatOfName("hex"), FileFormat::Binary);
    // Only the last extension decides.
    EXPECT_EQ(fileFormatOfName("chip.hex.bin"), FileFormat::Binary);
    EXPECT_EQ(parseFileFormat("ihex"), FileFormat::IntelHex);
    EXPECT_EQ(parseFileFormat("dump"), FileFormat::Dump);
    EXPECT_EQ(parseFileFormat("srec"), FileFormat::SRecord);
    for (const char* name : {"a.srec", "a.S19", "a.s28", "a.s37", "a.mot", "a.s"})
        EXPECT_EQ(fileFormatOfName(name), FileFormat::SRecord) << name;
    EXPECT_EQ(fileFormatOfName("a.s19.bin"), FileFormat::Binary);
    // parseFileFormat rejects 'BIN', while fileFormatOfName ignores case.
    EXPECT_EQ(parseFileFormat("BIN"), std::nullopt);
}

} // namespace
} // namespace parvex::toolbox
