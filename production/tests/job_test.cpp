// SPDX-License-Identifier: MIT
// Job files: good ones read as written, bad ones refused with the key or field named.
#include "Job.h"
#include "TestFolder.h"

namespace parvex::production {
namespace {

// The chip and image lines shared by most jobs; img.bin is made in SetUp.
const std::string head = "chip = \"24C02\"\nimage = \"img.bin\"\n";
// Serials 1 to 999, so a decimal field needs three digits.
const std::string serial = "[serial]\nfirst = 1\nlast = 999\n";

std::string field(const std::string& body) {
    return "[[field]]\n" + body + "\n";
}

struct BadJob {
    const char* name;
    std::string text;
    const char* message; // a part of the refusal
};

void PrintTo(const BadJob& c, std::ostream* os) {
    *os << c.name;
}

// img.bin holds 16 bytes, inside the 256-byte 24C02, and big.bin holds 300 bytes, past its end,
// for the imagePastChip case.
class JobFileTest : public testing::TestFolder, public ::testing::WithParamInterface<BadJob> {
protected:
    void SetUp() override {
        TestFolder::SetUp();
        put("img.bin", std::string(16, 'x'));
        put("big.bin", std::string(300, 'x'));
    }
    // Paths in the job, such as the image and the counter, resolve against the test's folder.
    Job parse(const std::string& text) { return parseJob(text, "job.toml", dir_.string()); }
};

TEST_F(JobFileTest, readsEveryKindOfField) {
    const Job job = parse(head +
                          "[serial]\nfirst = 100\nstep = 3\nlast = 200\n"
                          "counter = \"units.next\"\n" +
                          field("name = \"sn\"\nkind = \"decimal\"\nat = 0x10\nsize = 6") +
                          field("name = \"mac\"\nkind = \"mac\"\nat = 0x20\n"
                                "base = \"02-00-00-00-10-00\"") +
                          field("name = \"made\"\nkind = \"date\"\nat = 0x30\n"
                                "layout = \"%Y-%m-%d\"") +
                          field("name = \"crc\"\nkind = \"crc16\"\nat = 0x40\nfrom = 0\n"
                                "length = 0x10\norder = \"le\""));
    EXPECT_EQ(job.chip->name, "24C02");
    EXPECT_EQ(job.first, 100u);
    EXPECT_EQ(job.step, 3u);
    // With first 100 and step 3 the serials are 100, 103 and so on up to 199, since 200 is never
    // reached: (199 - 100) / 3 + 1 = 34 units.
    EXPECT_EQ(job.lastSerial(), 199u);
    EXPECT_EQ(job.unitCount(), 34u);
    EXPECT_EQ(job.counterPath, path("units.next"));
    ASSERT_EQ(job.fields.size(), 4u);
    // The MAC base is given in dash form. The date's size of 10 is the length of YYYY-MM-DD, and
    // the CRC-16 takes 2 bytes, little-endian from order "le".
    EXPECT_EQ(job.fields[0].size, 6u);
    EXPECT_EQ(job.fields[1].macBase, 0x020000001000u);
    EXPECT_EQ(job.fields[2].size, 10u);
    EXPECT_TRUE(job.fields[3].littleEndian);
    EXPECT_EQ(job.fields[3].size, 2u);
}

// With no counter key, the counter is the job file's name with a .counter ending, in the job's
// folder.
TEST_F(JobFileTest, counterFileDefaultsBesideTheJob) {
    EXPECT_EQ(parseJob(head + serial, "line-a.toml", dir_.string()).counterPath,
              path("line-a.counter"));
}

// Each refusal must contain the case's text and begin with "job.toml: ".
TEST_P(JobFileTest, refusesBadJob) {
    try {
        parse(GetParam().text);
        FAIL() << "taken: " << GetParam().text;
    } catch (const JobError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).rfind("job.toml: ", 0), 0u) << e.what();
    }
}

// overlap: a ends at 0x13, where b's 0x12-0x13 lies. pastChip: 0xFE plus 3 bytes ends at 0x100.
// hexTooNarrow: 256 is 0x100, three hex digits. binaryTooNarrow: 65536 needs three bytes.
// bcdTooNarrow: 999 needs two bytes. macOverflow: FF:FF:FF:FF:FF:00 plus 999 exceeds 48 bits.
// crcRangePastChip: 0xF0 plus 32 ends at 0x10F. crcOverUnwritten: the 16-byte image stops before
// 0x10. crcOverLaterCrc: outer's range 0-0x11 holds inner at 0x10-0x11, which is computed after
// it.
const BadJob badJobs[] = {
    {"syntax", "chip = \n", "line 1"},
    {"unknownChip", "chip = \"24C03\"\nimage = \"img.bin\"\n" + serial,
     "\"24C03\" is not a chip type"},
    {"unknownTopKey", head + "colour = 1\n" + serial, "unknown key \"colour\""},
    {"noSerial", head, "the [serial] table is missing"},
    {"firstAfterLast", head + "[serial]\nfirst = 5\nlast = 4\n", "\"first\" 5 is after"},
    {"zeroStep", head + "[serial]\nfirst = 1\nstep = 0\nlast = 4\n", "\"step\" must be at least"},
    {"negative", head + "[serial]\nfirst = -1\nlast = 4\n", "\"first\" must be a whole number"},
    {"imageMissing", "chip = \"24C02\"\nimage = \"none.bin\"\n" + serial, "image: "},
    {"imagePastChip", "chip = \"24C02\"\nimage = \"big.bin\"\n" + serial,
     "past the 24C02 (last address 00FFH)"},
    {"unknownKind", head + serial + field("name = \"a\"\nkind = \"roman\"\nat = 0"),
     "field \"a\": \"kind\" \"roman\""},
    {"unknownFieldKey", head + serial + field("name = \"a\"\nkind = \"hex\"\nat = 0\nsise = 4"),
     "field \"a\": unknown key \"sise\""},
    {"unnamed", head + serial + field("kind = \"hex\"\nat = 0\nsize = 4"),
     "field 1: \"name\" is missing"},
    {"overlap",
     head + serial + field("name = \"a\"\nkind = \"decimal\"\nat = 0x10\nsize = 4") +
         field("name = \"b\"\nkind = \"be\"\nat = 0x12\nsize = 2"),
     "field \"b\" (0012H-0013H) overlaps field \"a\" (0010H-0013H)"},
    {"sameName",
     head + serial + field("name = \"a\"\nkind = \"decimal\"\nat = 0x10\nsize = 4") +
         field("name = \"a\"\nkind = \"be\"\nat = 0x20\nsize = 2"),
     "field \"a\" is named twice"},
    {"pastChip", head + serial + field("name = \"sn\"\nkind = \"decimal\"\nat = 0xFE\nsize = 3"),
     "field \"sn\" (00FEH-0100H) runs past the 24C02"},
    {"decimalTooNarrow",
     head + serial + field("name = \"sn\"\nkind = \"decimal\"\nat = 0\nsize = 2"),
     "field \"sn\" (0000H-0001H) cannot hold serial 999 as decimal in 2 bytes"},
    {"hexTooNarrow",
     head + "[serial]\nfirst = 1\nlast = 256\n" +
         field("name = \"sn\"\nkind = \"hex\"\nat = 0\nsize = 2"),
     "cannot hold serial 256 as hex"},
    {"binaryTooNarrow",
     head + "[serial]\nfirst = 1\nlast = 65536\n" +
         field("name = \"sn\"\nkind = \"le\"\nat = 0\nsize = 2"),
     "cannot hold serial 65536 as le"},
    {"binaryTooWide", head + serial + field("name = \"sn\"\nkind = \"be\"\nat = 0\nsize = 9"),
     "1 to 8 bytes"},
    {"bcdTooNarrow", head + serial + field("name = \"sn\"\nkind = \"bcd\"\nat = 0\nsize = 1"),
     "cannot hold serial 999 as bcd"},
    {"macOverflow",
     head + serial + field("name = \"m\"\nkind = \"mac\"\nat = 0\nbase = \"FF:FF:FF:FF:FF:00\""),
     "field \"m\" (0000H-0005H) cannot hold serial 999 as mac"},
    {"macText", head + serial + field("name = \"m\"\nkind = \"mac\"\nat = 0\nbase = \"02:00:00\""),
     "must be a MAC-48"},
    {"dateLayout",
     head + serial + field("name = \"d\"\nkind = \"date\"\nat = 0\nlayout = \"%d %B\""),
     "%B is not one of"},
    {"crcInsideRange",
     head + serial + field("name = \"c\"\nkind = \"crc16\"\nat = 4\nfrom = 0\nlength = 16"),
     "field \"c\" (0004H-0005H) lies inside the range it checks"},
    {"crcRangePastChip",
     head + serial + field("name = \"c\"\nkind = \"crc32\"\nat = 0x10\nfrom = 0xF0\nlength = 32"),
     "its range 00F0H-010FH runs past the 24C02"},
    {"crcOverUnwritten",
     head + serial + field("name = \"c\"\nkind = \"crc16\"\nat = 0x40\nfrom = 0\nlength = 0x20"),
     "its range holds 0010H, which neither the image nor a field writes"},
    {"crcOverLaterCrc",
     head + serial +
         field("name = \"outer\"\nkind = \"crc32\"\nat = 0x20\nfrom = 0\nlength = 0x12") +
         field("name = \"inner\"\nkind = \"crc16\"\nat = 0x10\nfrom = 0\nlength = 0x10"),
     "field \"outer\" (0020H-0023H) covers field \"inner\""},
    {"crcOrder",
     head + serial +
         field("name = \"c\"\nkind = \"crc16\"\nat = 0x10\nfrom = 0\nlength = 8\norder = \"mid\""),
     "\"order\" \"mid\" must be be or le"},
};

INSTANTIATE_TEST_SUITE_P(Table, JobFileTest, ::testing::ValuesIn(badJobs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobFileTest, theDocumentedExampleIsAGoodJob) {
    std::filesystem::copy_file(PARVEX_EXAMPLE_JOB, path("example.toml"));
    put("image.bin", std::string(32, 'x'));
    const Job job = loadJob(path("example.toml"));
    EXPECT_EQ(job.fields.size(), 4u);
    EXPECT_EQ(job.unitCount(), 1000u);
}

// A job file that does not exist raises JobError, not some other error.
TEST_F(JobFileTest, loadJobNamesAMissingFile) {
    EXPECT_THROW(loadJob(path("none.toml")), JobError);
}

} // namespace
} // namespace parvex::production
