// SPDX-License-Identifier: MIT
// Motorola S-records in and out, and images through every format and through files.
#include "Files.h"
#include "Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace parvex::toolbox {
namespace {

using Bytes = std::vector<uint8_t>;

// Tests parseSRecord, formatSRecord, formatImage, parseImage, loadImage and saveImage. Data
// records S1, S2 and S3 carry 16-, 24- and 32-bit addresses, S5 counts data records, and S9, S8
// and S7 end the file. Unlike Intel HEX, the end record may be missing. The header adds no data,
// blocks join and sort as in Intel HEX, and errors raise ImageFileError with a line number.
TEST(SRecord, ReadsEveryAddressSize) {
    struct Row {
        const char* name;
        const char* text;
        Image image;
    } rows[] = {
        {"S1 with header, count and end",
         "S00600004844521B\nS107001001020304DE\nS5030001FB\nS9030000FC\n",
         {{0x10, {1, 2, 3, 4}}}},
        {"S2", "S2060100020102F3\nS804000000FB\n", {{0x10002, {1, 2}}}},
        {"S3", "S30700010002AABB90\nS70500000000FA\n", {{0x10002, {0xAA, 0xBB}}}},
        {"no end record, lower case, CR LF", "s1050000414277\r\n", {{0, {0x41, 0x42}}}},
        {"adjacent records join",
         "S10500001122C7\nS1050002334481\n",
         {{0, {0x11, 0x22, 0x33, 0x44}}}},
        {"out of order", "S104000555A1\nS104000011EA\n", {{0, {0x11}}, {5, {0x55}}}},
        {"empty data record", "S1030000FC\n", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parseSRecord(row.text), row.image);
    }
}

TEST(SRecord, NamesTheLineOfABadRecord) {
    struct Row {
        const char* text;
        size_t line;
        const char* says;
    } rows[] = {
        {"S107001001020304DF\n", 1, "checksum DFH is wrong, the record needs DEH"},
        {"S104000011EA\n:00000001FF\n", 2, "must start with S0 ... S9"},
        {"S10400001EA\n", 1, "odd number"},
        {"S1040000G1EA\n", 1, "\"G1\" is not a hex byte"},
        {"S1050000414278\n", 1, "checksum"},
        {"S1060000414277\n", 1, "says 6 bytes follow but holds 5"},
        {"S102FF\n", 1, "too short"},
        {"S4030000FC\n", 1, "reserved"},
        {"S9030000FC\nS104000011EA\n", 2, "after the end record"},
        {"S104000011EA\nS5030002FA\n", 2, "says 2 data records, the file has 1"},
        {"S104000011EA\nS104000022D9\n", 2, "address 0000H was already given on line 1"},
        {"X104000011EA\n", 1, "must start with S0"},
        {"S\n", 1, "must start with S0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            parseSRecord(row.text);
            ADD_FAILURE() << "accepted";
        } catch (const ImageFileError& e) {
            EXPECT_EQ(e.line(), row.line);
            EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << e.what();
        }
    }
}

TEST(SRecord, WritesTheShortestAddressThatHoldsTheImage) {
    // 0x10 fits in 16 bits, so the data is written as S1 and closed by S9, after a header line.
    // The S5 record counts one data record.
    EXPECT_EQ(formatSRecord({{0x10, {1, 2, 3, 4}}}),
              "S009000070617276657860\nS107001001020304DE\nS5030001FB\nS9030000FC\n");
    EXPECT_EQ(formatSRecord({{0x10002, {1, 2}}}),
              "S009000070617276657860\nS2060100020102F3\nS5030001FB\nS804000000FB\n");
    // 0x1000002 needs 32 bits, giving S3 and S7. substr(23) skips the 22-character header line and
    // its newline.
    EXPECT_EQ(formatSRecord({{0x1000002, {0xAA}}}).substr(23),
              "S30601000002AA4C\nS5030001FB\nS70500000000FA\n");
    // An empty image still gets the header, an S5 count of 0, and S9.
    EXPECT_EQ(formatSRecord({}), "S009000070617276657860\nS5030000FC\nS9030000FC\n");
    // Addresses past 32 bits cannot be written and throw invalid_argument.
    EXPECT_THROW(formatSRecord({{0x100000000, {1}}}), std::invalid_argument);
}

TEST(ImageFormats, EveryFormatReadsBackWhatItWrites) {
    Bytes big(0x12345);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7 + 3);
    // Gapped blocks, a 74565-byte block across 10000H and a block across 70000H must all return
    // unchanged through both text formats.
    const Image images[] = {
        {{0, {1, 2, 3}}},
        {{0x7, Bytes(100, 0x5A)}, {0x200, {9}}},
        {{0xFFF0, big}},
        {{0x6FFF3, Bytes(40, 0)}},
    };
    for (const Image& image : images) {
        for (FileFormat format : {FileFormat::IntelHex, FileFormat::SRecord}) {
            SCOPED_TRACE(fileFormatName(format));
            const std::string text = formatImage(format, image);
            EXPECT_EQ(parseImage(format, Bytes(text.begin(), text.end())), image);
        }
    }
    // Binary from the first address, the gaps filled.
    const Image gapped{{0x10, {1, 2}}, {0x14, {5}}};
    // Binary starts at the lowest address, 10H, and fills 12H and 13H with FFH.
    EXPECT_EQ(formatImage(FileFormat::Binary, gapped), std::string("\x01\x02\xFF\xFF\x05", 5));
    // Binary holds no address, so parseImage places the bytes at the base argument, 30H. No bytes
    // give an empty image.
    EXPECT_EQ(parseImage(FileFormat::Binary, {1, 2}, 0x30), (Image{{0x30, {1, 2}}}));
    EXPECT_EQ(parseImage(FileFormat::Binary, {}, 0x30), Image{});
}

TEST(ImageFormats, LoadAndSaveByTheFileName) {
    // The process id keeps concurrent test runs apart.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("parvex-image-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Image image{{0x100, {0xDE, 0xAD, 0xBE, 0xEF}}};
    for (const char* name : {"a.hex", "a.s19", "a.srec"}) {
        const std::string path = (dir / name).string();
        saveImage(path, image);
        EXPECT_EQ(loadImage(path), image) << name;
    }
    saveImage((dir / "a.bin").string(), image);
    // Saved as binary, the address is lost, and the file loads back at 0.
    EXPECT_EQ(loadImage((dir / "a.bin").string()), (Image{{0, {0xDE, 0xAD, 0xBE, 0xEF}}}));
    std::ofstream((dir / "bad.hex").string()) << ":00000001FF\n:0100000041BE\n";
    try {
        loadImage((dir / "bad.hex").string());
        ADD_FAILURE() << "accepted";
    } catch (const ImageFileError& e) {
        EXPECT_EQ(e.line(), 2u);
        // loadImage puts the file path before the line-numbered message.
        EXPECT_EQ(std::string(e.what()).rfind((dir / "bad.hex").string() + ": line 2: ", 0), 0u)
            << e.what();
    }
    // A missing file raises FileError, not ImageFileError.
    EXPECT_THROW(loadImage((dir / "missing.hex").string()), FileError);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace parvex::toolbox
