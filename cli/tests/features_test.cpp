// SPDX-License-Identifier: MIT
// What parvex-cli does beyond reading and writing: the type check and -c auto, detect,
// blank, verify --all, fill patterns, S-records, changed-only writes, the scan range,
// --device, get/set with address widths, transfer messages, and failure causes.
#include "ProgramRunner.h"

#include "CorvaneX.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace parvex::cli::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using Features = CliTest;

// The chip is fitted as a 24C02 and its contents kept in chip. A read told -c 24C512 must stop
// with status 1 and name the type found, and no output file may exist afterwards. The refusal
// therefore comes before the file is made.
TEST_F(Features, AWrongTypeIsRefusedNamingTheChipFound) {
    const auto chip = fitChip(CORVANE_24C02, 31);
    const ProgramResult wrong = runCli({"read", "-c", "24C512", "-o", file("x.bin").string()});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "parvex-cli: read: the fitted chip answers like a 24C02 (certain), not a "
                         "24C512; give -c 24C02, or --force to go on all the same.\n");
    EXPECT_FALSE(fs::exists(file("x.bin")));
    // Erase takes the same type check. The chip is compared whole with what fitChip returned, so a
    // refused erase must not have touched a single byte.
    const ProgramResult erase = runCli({"erase", "-c", "24C04"});
    EXPECT_EQ(erase.status, 1);
    EXPECT_EQ(sim().readChip(), chip) << "nothing was erased";

    // With -c auto the type is taken from the chip itself. What was found is reported on stderr,
    // and the file must hold exactly the fitted contents.
    const ProgramResult automatic = runCli({"read", "-c", "auto", "-o", file("auto.bin").string()});
    EXPECT_EQ(automatic.status, 0) << automatic.err;
    EXPECT_NE(automatic.err.find("Found a 24C02 (certain)."), std::string::npos);
    EXPECT_EQ(readBytes(file("auto.bin")), chip);

    // A blank chip hides its size: a warning, and the work as told.
    sim().setChipType(CORVANE_24C02);
    const ProgramResult blank = runCli({"read", "-c", "24C512", "-n", "10"});
    EXPECT_EQ(blank.status, 0) << blank.err;
    EXPECT_NE(blank.err.find("warning: the chip's contents do not show whether it is a 24C512"),
              std::string::npos)
        << blank.err;
    // With blank contents -c auto has nothing to go on. It fails with status 1 instead of picking
    // a type.
    const ProgramResult unknown = runCli({"read", "-c", "auto"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("cannot tell which chip is fitted"), std::string::npos);
}

TEST_F(Features, DetectReportsTypeCertaintyAndHowWithoutWriting) {
    // Random bytes show a 24C64's size, but a larger chip could hold them in each part:
    // probable, with the others named; a probe write makes it certain.
    const auto chip = fitChip(CORVANE_24C64, 5);
    // The chip is read back after every detect run. Without --probe-write, detect must change
    // nothing.
    const ProgramResult found = runCli({"--json", "detect"});
    ASSERT_EQ(found.status, 0) << found.err;
    const json d = json::parse(found.out);
    EXPECT_EQ(d["type"], "24C64");
    EXPECT_EQ(d["certainty"], "probable");
    // The found type comes first, followed by the larger two-address-byte types that the same
    // bytes do not rule out.
    EXPECT_EQ(d["candidates"], json({"24C64", "24C128", "24C256", "24C512"}));
    EXPECT_EQ(d["addressBytes"], 2);
    EXPECT_EQ(d["probed"], false);
    EXPECT_EQ(sim().readChip(), chip);
    const ProgramResult text = runCli({"detect"});
    EXPECT_EQ(text.status, 0) << text.err;
    // rfind(text, 0) == 0 checks that out begins with the line. Any text after it is allowed.
    EXPECT_EQ(text.out.rfind("24C64 (probable), or 24C128, 24C256, 24C512\n", 0), 0u) << text.out;
    // --probe-write turns probable into certain and sets probed. The readChip check after it shows
    // the contents are as they were.
    const ProgramResult settled = runCli({"--json", "detect", "--probe-write"});
    ASSERT_EQ(settled.status, 0) << settled.err;
    EXPECT_EQ(json::parse(settled.out)["certainty"], "certain");
    EXPECT_EQ(json::parse(settled.out)["probed"], true);
    EXPECT_EQ(sim().readChip(), chip);

    // Setting the type again leaves the 24C64 erased, so no contents can separate the types.
    // detect exits 1, lists every type, and points to --probe-write on stderr.
    sim().setChipType(CORVANE_24C64);
    const ProgramResult blank = runCli({"detect"});
    EXPECT_EQ(blank.status, 1);
    EXPECT_EQ(blank.out.rfind("unknown: 24C01, 24C02, 24C32, 24C64, 24C128, 24C256, 24C512\n", 0),
              0u)
        << blank.out;
    EXPECT_NE(blank.err.find("--probe-write tells them apart"), std::string::npos);
    const ProgramResult probed = runCli({"detect", "--probe-write"});
    EXPECT_EQ(probed.status, 0) << probed.err;
    EXPECT_EQ(probed.out.rfind("24C64 (certain)\n", 0), 0u) << probed.out;
    // Even after a probe on the erased chip, all 8192 bytes of the 24C64 still read 0xFF.
    EXPECT_EQ(sim().readChip(), std::vector<uint8_t>(8192, 0xFF));
}

TEST_F(Features, BlankVerifyAllFillPatternsAndSRecords) {
    // A freshly set 24C08 passes blank. erase --fill DEADBEEF then repeats those four bytes over
    // the chip and verifies them.
    sim().setChipType(CORVANE_24C08);
    EXPECT_EQ(runCli({"blank", "-c", "24C08"}).status, 0);
    const ProgramResult erase = runCli({"erase", "-c", "24C08", "--fill", "DEADBEEF"});
    ASSERT_EQ(erase.status, 0) << erase.err;
    // Erased, the chip could be a 24C2048 as well: said, and done as told.
    EXPECT_EQ(erase.err, "parvex-cli: warning: the chip's contents do not show whether it is a "
                         "24C08; it may be one of 24C08, 24C2048.\n"
                         "Filled the 24C08 with DE AD BE EF and verified.\n");
    const auto chip = sim().readChip();
    // 0x3FE % 4 == 2 gives the third pattern byte, BE.
    EXPECT_EQ(chip[0x3FE], 0xBE);
    // Without --fill, blank expects 0xFF everywhere. The report names the first differing cell
    // (0000H holds DEH) and counts 1024 differing bytes, which is every byte of the 1024-byte
    // chip.
    const ProgramResult notBlank = runCli({"blank", "-c", "24C08"});
    EXPECT_EQ(notBlank.status, 1);
    EXPECT_NE(notBlank.err.find("the 24C08 is not blank: 0000H holds DEH, not FFH (1024 bytes "
                                "differ)"),
              std::string::npos)
        << notBlank.err;
    // With --fill, blank compares against the pattern instead. Spaces between the hex bytes give
    // the same four bytes as DEADBEEF.
    EXPECT_EQ(runCli({"blank", "-c", "24C08", "--fill", "DE AD BE EF"}).status, 0);

    // S-records out and back; verify --all lists every difference and the ranges.
    ASSERT_EQ(runCli({"read", "-c", "24C08", "-o", file("chip.s19").string()}).status, 0);
    const auto text = readBytes(file("chip.s19"));
    EXPECT_EQ(std::string(text.begin(), text.begin() + 2), "S0");
    // Three bits are flipped. 0x10 and 0x11 are adjacent and make one range, and 0x200 stands
    // alone, which gives 3 bytes in 2 ranges.
    auto changed = chip;
    changed[0x10] ^= 1;
    changed[0x11] ^= 1;
    changed[0x200] ^= 1;
    sim().writeChip(changed);
    // verify --all exits 1 because the chip differs from the file, and it prints both the count
    // and the ranges.
    const ProgramResult all = runCli({"verify", "-c", "24C08", "--all", file("chip.s19").string()});
    EXPECT_EQ(all.status, 1);
    EXPECT_NE(all.out.find("3 bytes differ:\n"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("2 ranges: 0010H-0011H 0200H\n"), std::string::npos) << all.out;
    // Writing the S-record file back with -f srec restores the contents read earlier.
    ASSERT_EQ(runCli({"write", "-c", "24C08", "-f", "srec", file("chip.s19").string()}).status, 0);
    EXPECT_EQ(sim().readChip(), chip);
}

TEST_F(Features, ChangedOnlyWritesThePagesThatDifferAndSaysHowMany) {
    // 4096 bytes in 32-byte pages gives 128 pages. The flipped cell 0x345 (837) lies in page 837 /
    // 32 = 26. That page alone is written and the other 127 count as unchanged.
    const auto chip = fitChip(CORVANE_24C32, 6); // 32-byte pages, 128 of them
    auto image = chip;
    image[0x345] ^= 0xFF;
    writeBytes(file("image.bin"), image);
    sim().setTrace(true);
    const ProgramResult result =
        runCli({"--json", "write", "-c", "24C32", "--changed-only", file("image.bin").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const json report = json::parse(result.out);
    EXPECT_EQ(report["pagesWritten"], 1);
    EXPECT_EQ(report["pagesUnchanged"], 127);
    EXPECT_EQ(sim().readChip(), image);
    // Run a second time, the same write finds every page already matching the image. Nothing is
    // written and all 128 pages are reported as right.
    const ProgramResult said =
        runCli({"write", "-c", "24C32", "--changed-only", file("image.bin").string()});
    EXPECT_NE(said.err.find("0 pages written, 128 already right."), std::string::npos) << said.err;
}

TEST_F(Features, ScanRangeAndAnotherAdapter) {
    sim().setChipType(CORVANE_24C16);
    // A 24C16 answers at 54H to 57H inside the range 54H to 60H. The JSON lists those four
    // addresses.
    const ProgramResult range = runCli({"--json", "scan", "54", "60"});
    ASSERT_EQ(range.status, 0) << range.err;
    EXPECT_EQ(json::parse(range.out)["addresses"], json({0x54, 0x55, 0x56, 0x57}));
    // The grid prints only the cells inside the range. Row 50 is blank before 54, and row 60 stops
    // after its first cell.
    const ProgramResult grid = runCli({"scan", "54", "60"});
    EXPECT_EQ(grid.out, "     0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F\n"
                        "50:             54 55 56 57 -- -- -- -- -- -- -- --\n"
                        "60: --\n");
    // --device 0 opens the adapter that is present. --device 1 has no adapter behind it and fails
    // with status 1.
    EXPECT_EQ(runCli({"--device", "0", "scan", "50", "50"}).status, 0);
    const ProgramResult other = runCli({"--device", "1", "scan"});
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.err,
              "parvex-cli: scan: the adapter (device 1) could not be opened; is it plugged in?\n");
}

// A second simulated adapter with a chip of its own: --device 1 reads and writes that
// chip alone, and adapter 0's chip stays as it was.
TEST_F(Features, DeviceOneIsAnAdapterOfItsOwn) {
    const auto chip0 = fitChip(CORVANE_24C02, 7);
    // runSim "devices 2" makes a second simulated adapter, and "--device 1 chip 24C64" fits its
    // chip. SimControl with index 1 reads that chip directly.
    ASSERT_EQ(runSim({"devices", "2"}).status, 0);
    ASSERT_EQ(runSim({"--device", "1", "chip", "24C64"}).status, 0);
    const corvanex::sim::SimControl device1(stateDir_, 1);
    // 8192 bytes, the size of a 24C64.
    const auto image = randomBytes(8192, 8);
    writeBytes(file("image.bin"), image);

    const ProgramResult written =
        runCli({"--device", "1", "write", "-c", "24C64", file("image.bin").string()});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(device1.readChip(), image);
    // The write went through --device 1, yet adapter 0's 24C02 must still hold its fitted
    // contents.
    EXPECT_EQ(sim().readChip(), chip0);
    const ProgramResult found = runCli({"--device", "1", "--json", "detect"});
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(json::parse(found.out)["type"], "24C64");
    const ProgramResult read =
        runCli({"--device", "1", "read", "-c", "24C64", "-n", "4", "-f", "bin"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, std::string(image.begin(), image.begin() + 4));
    // Without --device the command reaches adapter 0. Its 24C02 fails the 24C64 type check.
    EXPECT_EQ(runCli({"read", "-c", "24C64", "-n", "4"}).status, 1) << "adapter 0 has a 24C02";

    // Once device 1 is unplugged, opening it gives the same message as a missing adapter. Adapter
    // 0 still scans and keeps its bytes.
    ASSERT_EQ(runSim({"-d", "1", "unplug"}).status, 0);
    const ProgramResult gone = runCli({"--device", "1", "scan"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err,
              "parvex-cli: scan: the adapter (device 1) could not be opened; is it plugged in?\n");
    EXPECT_EQ(runCli({"scan", "50", "50"}).status, 0) << "adapter 0 is still there";
    EXPECT_EQ(sim().readChip(), chip0);
}

TEST_F(Features, GetAndSetTakeTheChipsAddressWidth) {
    const auto chip = fitChip(CORVANE_24C32, 14);
    // -c 24C32 gives a two-byte cell address, so 123 is written at 0x123. get with -a 2 reads it
    // back.
    ASSERT_EQ(runCli({"set", "50", "123", "A5", "-c", "24C32"}).status, 0);
    EXPECT_EQ(sim().readChip()[0x123], 0xA5);
    const ProgramResult get = runCli({"get", "50", "123", "-a", "2"});
    EXPECT_EQ(get.out, "A5\n");
    // -a 1 given on a chip that takes two: the byte becomes an address byte, nothing is
    // written, and the read-back says so.
    const auto before = sim().readChip();
    // Status 1 here comes from the read-back not showing 5A. The whole-chip compare then proves
    // nothing was stored anywhere.
    const ProgramResult wrong = runCli({"set", "50", "10", "5A", "-a", "1"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("is -a right for the chip? is it write-protected?"), std::string::npos)
        << wrong.err;
    EXPECT_EQ(sim().readChip(), before);
    // -c 24C32 and -a 1 disagree, and giving both is a usage error with status 2.
    const ProgramResult refused = runCli({"set", "50", "10", "5A", "-c", "24C32", "-a", "1"});
    EXPECT_EQ(refused.status, 2);

    // A 24C16 takes one address byte and carries the high cell bits in the device address. Cell
    // 7FFH is 50H + (0x7FF >> 8) = 57H, cell 0x7FF & 0xFF = FFH, which is the get that follows.
    sim().setChipType(CORVANE_24C16);
    ASSERT_EQ(runCli({"set", "50", "7FF", "5A", "-c", "24C16"}).status, 0);
    EXPECT_EQ(sim().readChip()[0x7FF], 0x5A);
    EXPECT_EQ(runCli({"get", "57", "FF"}).out, "5A\n");
    (void)chip;
}

TEST_F(Features, TransferMessagesAsI2cTransferWritesThem) {
    // Each cell holds its index times 3, cut to 8 bits. So 0x100 holds 0x300 & 0xFF = 00, 0x101
    // holds 03, and 0x102 holds 06.
    std::vector<uint8_t> counting(4096);
    for (size_t i = 0; i < counting.size(); ++i)
        counting[i] = static_cast<uint8_t>(i * 3);
    sim().setChipType(CORVANE_24C32);
    sim().writeChip(counting);
    // w2@50 01 00 gives the 24C32 its two-byte address 0100H, and r3@50 reads three bytes from
    // there.
    const ProgramResult read = runCli({"transfer", "w2@50", "01", "00", "r3@50"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "00 03 06\n"); // 0100H holds 100H * 3
    // A lone read goes on from 0x103. 0x309 & 0xFF = 09 and 0x30C & 0xFF = 0C.
    const ProgramResult current = runCli({"transfer", "r2@50"});
    EXPECT_EQ(current.out, "09 0C\n") << "on from the address counter";
    // Two write messages in one transfer are a usage error, status 2.
    const ProgramResult cannot = runCli({"transfer", "w1@50", "00", "w1@50", "01"});
    EXPECT_EQ(cannot.status, 2);
    EXPECT_NE(cannot.err.find("the library's stream call makes one write"), std::string::npos);
}

// i2ctransfer's own examples on the chip: the address carried over, a byte that fills;
// what would send other bytes than meant is refused with the chip untouched.
TEST_F(Features, TransferTakesI2cTransferExamplesOnTheChip) {
    const auto chip = fitChip(CORVANE_24C02, 9);
    // r8 has no address of its own and reuses 0x50 from the message before. It reads eight bytes
    // from 64H, the address the write set.
    const ProgramResult read = runCli({"transfer", "w1@0x50", "0x64", "r8"});
    ASSERT_EQ(read.status, 0) << read.err;
    // The expected line is the bytes as two-digit hex, one space between them and none at the
    // start.
    std::string bytes;
    for (int i = 0; i < 8; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", chip[0x64 + i]);
        bytes += hex;
    }
    EXPECT_EQ(read.out, bytes + "\n");
    // Each row must be a usage error with status 2 and a message containing says. The chip is
    // compared once after the loop, so no row may have written anything.
    struct Refusal {
        std::vector<std::string> args;
        const char* says;
    } refusals[] = {
        {{"transfer", "w17@0x50", "0x42", "0xff-"}, "w11H for 17 bytes"},
        {{"transfer", "w4@50", "00", "0p"}, "the p suffix"},
        {{"transfer", "w2@50", "00", "10", "20+"}, "says 2 bytes but 3 follow"},
        {{"blank", "-c", "24C02", "--fill", ""}, "--fill \"\" is empty"},
        {{"erase", "-c", "24C02", "--fill", ""}, "--fill \"\" is empty"},
    };
    for (const Refusal& row : refusals) {
        SCOPED_TRACE(row.says);
        const ProgramResult result = runCli(row.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(row.says), std::string::npos) << result.err;
    }
    EXPECT_EQ(sim().readChip(), chip) << "untouched";

    // Length 0x11 is 17 bytes: the address 42H, then 16 data bytes starting at FF, each one less
    // than the last (the - suffix).
    sim().setWriteCycleTime(0);
    const ProgramResult filled = runCli({"transfer", "w0x11@0x50", "0x42", "0xff-"});
    ASSERT_EQ(filled.status, 0) << filled.err;
    auto expected = chip;
    // The 8-byte page holding 42H starts at 40H, and 16 bytes wrap twice inside it. For 40H, i = 6
    // gives F9 and i = 14 later overwrites it with F1.
    for (int i = 0; i < 16; ++i) // a page of 8 bytes: the address wraps in it, as on the bench
        expected[0x40 + (0x42 + i) % 8] = static_cast<uint8_t>(0xFF - i);
    EXPECT_EQ(sim().readChip(), expected);
}

TEST_F(Features, FailuresNameTheirCauseInMessagesAndJson) {
    // A 24C02 with a 256-byte file of the same size. The file is used by the write rows.
    fitChip(CORVANE_24C02, 2);
    writeBytes(file("data.bin"), randomBytes(256, 3));
    // Each row sets one fault and runs its command with --json. It expects status 1, the cause in
    // words on stderr, and a JSON report naming cause and phase. Without --force a missing chip is
    // found in the detect phase; with --force it is found in the write phase. Write protect lets
    // the write through but fails in verify as a mismatch.
    struct Row {
        const char* name;
        std::function<void()> scene;
        std::vector<std::string> args;
        std::string cause, phase, says;
    } rows[] = {
        {"no chip",
         [&] { sim().setNakAddress(0x50); },
         {"read", "-c", "24C02"},
         "no-device",
         "detect",
         "nothing acknowledges the device address 50H (NAK)"},
        {"no chip, forced",
         [&] { sim().setNakAddress(0x50); },
         {"write", "-c", "24C02", "--force", file("data.bin").string()},
         "no-device",
         "write",
         "nothing acknowledges the device address 50H (NAK)"},
        {"library",
         [&] { sim().failNextTransfers(2); },
         {"read", "-c", "24C02", "--force", "-n", "10"},
         "library-error",
         "read",
         "failed twice in the library"},
        {"write-protected",
         [&] { sim().setWriteProtect(true); },
         {"write", "-c", "24C02", file("data.bin").string()},
         "mismatch",
         "verify",
         "is the chip write-protected (WP pin high)?"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Faults and write protect are reset before each scene, so no row's fault carries into the
        // next.
        sim().clearFaults();
        sim().setWriteProtect(false);
        row.scene();
        std::vector<std::string> args{"--json"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ProgramResult result = runCli(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(row.says), std::string::npos) << result.err;
        const json report = json::parse(result.out);
        EXPECT_EQ(report["cause"], row.cause);
        EXPECT_EQ(report["phase"], row.phase);
    }
}

} // namespace
} // namespace parvex::cli::testing
