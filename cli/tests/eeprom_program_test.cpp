// SPDX-License-Identifier: MIT
// Whole chips through the program: read, write, verify, erase, Intel HEX, refusals that
// leave the chip alone, failing chunks and Ctrl+C.
#include "ProgramRunner.h"

#include "CorvaneX.h"
#include "EepromTypes.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <thread>

namespace parvex::cli::testing {
namespace {

namespace fs = std::filesystem;

using EepromCommands = CliTest;

// For every chip type in the table, a read of the whole chip into a file must equal the
// simulator's own save of that chip, byte for byte and in size. out must stay empty because the
// image goes to the file.
TEST_F(EepromCommands, AWholeChipReadEqualsTheSimulatorsSaveForEveryType) {
    for (int type = 0; type < corvane::chipTypeCount; ++type) {
        const std::string name(corvane::chipTypes()[type].name);
        SCOPED_TRACE(name);
        fitChip(type, 100 + type);
        const ProgramResult saved = runSim({"save", file("saved.bin").string()});
        ASSERT_EQ(saved.status, 0) << saved.err;
        const ProgramResult read = runCli({"read", "-c", name, "-o", file("read.bin").string()});
        ASSERT_EQ(read.status, 0) << read.err;
        EXPECT_EQ(read.out, "");
        const auto bytes = readBytes(file("read.bin"));
        EXPECT_EQ(bytes.size(), corvane::chipTypes()[type].capacity);
        EXPECT_TRUE(bytes == readBytes(file("saved.bin")));
        // As cp and > make a new file: 0666 less the umask.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // umask(0) returns the current mask and the next call puts it back, since there is no call
        // that only reads it. Masking with perms::all leaves the 0777 bits, so a umask of 022
        // expects 0644.
        EXPECT_EQ(static_cast<mode_t>(fs::status(file("read.bin")).permissions() & fs::perms::all),
                  0666 & ~mask);
    }
}

// start is the text given to -s; for the .hex row, the image comes from the program's own read.
TEST_F(EepromCommands, WriteAndVerifyRandomData) {
    struct Row {
        int type;
        const char* start; // "" for none
        size_t size;
        const char* name;
    } rows[] = {
        {CORVANE_24C02, "", 256, "whole.bin"},
        {CORVANE_24C64, "0x13", 1000, "unaligned.bin"},
        {CORVANE_24C16, "7F0H", 16, "last-page.bin"},
        {CORVANE_24C1024, "", 131072, "large.bin"},
        {CORVANE_24C256, "", 5000, "image.hex"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string type(corvane::chipTypes()[row.type].name);
        sim().setChipType(row.type);
        // The seed is the size, so each row gets other data but the same on every run.
        const auto data = randomBytes(row.size, static_cast<unsigned>(row.size));
        // Only the first four characters are parsed, and base 0 honours the 0x prefix. "0x13"
        // gives 19, and with base 16 "7F0H" stops at the H and gives 7F0H, 2032, which with 16
        // bytes ends at the 24C16's last byte 7FFH.
        const uint32_t start =
            *row.start ? static_cast<uint32_t>(std::stoul(std::string(row.start).substr(0, 4),
                                                          nullptr, row.start[1] == 'x' ? 0 : 16))
                       : 0;
        if (fs::path(row.name).extension() == ".hex") {
            // written as the program writes Intel HEX, from a chip that held the data
            auto chip = sim().readChip();
            std::copy(data.begin(), data.end(), chip.begin());
            sim().writeChip(chip);
            ASSERT_EQ(runCli({"read", "-c", type, "-n", std::to_string(row.size), "-o",
                              file(row.name).string()})
                          .status,
                      0);
            // The chip is erased again, so the write starts from FFs and the checks below can tell
            // what it wrote.
            sim().setChipType(row.type); // erased again
        } else {
            writeBytes(file(row.name), data);
        }
        std::vector<std::string> args{"write", "-c", type, file(row.name).string()};
        // -s is passed only when the row has a start.
        if (*row.start)
            args.insert(args.end(), {"-s", row.start});
        const ProgramResult write = runCli(args);
        ASSERT_EQ(write.status, 0) << write.err;
        EXPECT_NE(write.err.find("bytes of " + file(row.name).string() + " to the " + type +
                                 " and verified."),
                  std::string::npos)
            << write.err;

        const auto chip = sim().readChip();
        // The data must sit at start and every byte before and after it must still be FFH, so the
        // write touched nothing outside the image.
        EXPECT_TRUE(std::equal(data.begin(), data.end(), chip.begin() + start));
        EXPECT_TRUE(
            std::all_of(chip.begin(), chip.begin() + start, [](uint8_t b) { return b == 0xFF; }));
        EXPECT_TRUE(std::all_of(chip.begin() + start + data.size(), chip.end(),
                                [](uint8_t b) { return b == 0xFF; }));

        // Verify runs with the same arguments as the write.
        args[0] = "verify";
        const ProgramResult verify = runCli(args);
        EXPECT_EQ(verify.status, 0) << verify.err;
        EXPECT_NE(verify.err.find("matches"), std::string::npos) << verify.err;
    }
}

TEST_F(EepromCommands, VerifyNamesTheFirstDifferences) {
    // The 24C32 holds 1000H bytes, so 0FFFH is its last byte.
    auto chip = fitChip(CORVANE_24C32, 7);
    writeBytes(file("image.bin"), chip);
    const uint8_t expected40 = chip[0x40], expected41 = chip[0x41], expected0 = chip[0xFFF];
    // XOR with a nonzero value always changes the byte, so exactly three bytes differ, and they
    // are listed in address order with four hex digits.
    chip[0x40] ^= 0xFF;
    chip[0x41] ^= 0x01;
    chip[0xFFF] ^= 0x80;
    sim().writeChip(chip);

    const ProgramResult result = runCli({"verify", "-c", "24C32", file("image.bin").string()});
    EXPECT_EQ(result.status, 1);
    // %02X gives two uppercase digits; the third char is for the terminating NUL.
    const auto hex = [](uint8_t b) {
        char text[3];
        std::snprintf(text, sizeof text, "%02X", b);
        return std::string(text);
    };
    EXPECT_EQ(result.out, "3 bytes differ; the first:\n"
                          "  0040H  expected " +
                              hex(expected40) + "  found " + hex(chip[0x40]) +
                              "\n"
                              "  0041H  expected " +
                              hex(expected41) + "  found " + hex(chip[0x41]) +
                              "\n"
                              "  0FFFH  expected " +
                              hex(expected0) + "  found " + hex(chip[0xFFF]) + "\n");
    EXPECT_EQ(result.err, "parvex-cli: verify: the 24C32 differs from " +
                              file("image.bin").string() + " in 3 bytes, the first at 0040H.\n");

    // The image is 1000H bytes, so from 41H it would end at 1040H, past 0FFFH; that is a refusal
    // (status 2), not a difference (status 1).
    const ProgramResult json = runCli(
        {"--json", "verify", "-c", "24C32", "-s", "0x41", "-f", "bin", file("image.bin").string()});
    EXPECT_EQ(json.status, 2) << "the image no longer fits from 41H";

    // The first 40H bytes of the chip as it now is; then flipping 10H leaves exactly one
    // difference within the image.
    writeBytes(file("tail.bin"), std::vector<uint8_t>(chip.begin(), chip.begin() + 0x40));
    chip[0x10] ^= 0x10;
    sim().writeChip(chip);
    const ProgramResult j = runCli({"--json", "verify", "-c", "24C32", file("tail.bin").string()});
    EXPECT_EQ(j.status, 1);
    const auto report = nlohmann::json::parse(j.out);
    EXPECT_EQ(report["differences"], 1);
    EXPECT_EQ(report["first"][0]["address"], 0x10);
    EXPECT_EQ(report["first"][0]["found"], chip[0x10]);
    EXPECT_EQ(report["status"], 1);
}

TEST_F(EepromCommands, EraseFillsTheWholeChip) {
    // A 24C08 holds 1024 bytes.
    fitChip(CORVANE_24C08, 3);
    const ProgramResult result = runCli({"erase", "-c", "24c08", "--fill", "0x5A"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "Filled the 24C08 with 5AH and verified.\n");
    EXPECT_EQ(sim().readChip(), std::vector<uint8_t>(1024, 0x5A));
}

TEST_F(EepromCommands, RefusalsLeaveTheChipAndTheFilesAlone) {
    const auto chip = fitChip(CORVANE_24C02, 11);
    writeBytes(file("257.bin"), std::vector<uint8_t>(257, 0));
    writeBytes(file("16.bin"), std::vector<uint8_t>(16, 0));
    writeBytes(file("empty.bin"), {});
    writeText(file("far.hex"), ":0101000000FE\n:00000001FF\n");
    writeText(file("bad.hex"), ":0100000000FF\n:0100010000FD\n:00000001FF\n");
    writeText(file("open.hex"), ":0100000000FF\n");
    fs::create_symlink(file("nowhere"), file("link.bin"));
    writeText(file("victim"), "keep");
    fs::permissions(file("victim"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct Row {
        std::vector<std::string> args;
        std::string says;
    } rows[] = {
        {{"write", "-c", "24C02", file("257.bin")}, "257.bin has 257 bytes, more than the 256"},
        {{"write", "-c", "24C02", "-s", "0xF1", file("16.bin")}, "more than the 15 that fit"},
        {{"write", "-c", "24C02", "-s", "0x100", file("16.bin")}, "START 100H is past the end"},
        {{"write", "-c", "24C03", file("16.bin")}, "unknown chip type"},
        {{"write", "-c", "24C02", "-s", "1O", file("16.bin")}, "START \"1O\" is not a number"},
        {{"write", "-c", "24C02", file("empty.bin")}, "empty.bin holds no data"},
        {{"write", "-c", "24C02", file("missing.bin")}, "cannot open"},
        {{"write", "-c", "24C02", dir_.string()}, "is a directory"},
        {{"write", "-c", "24C02", file("far.hex")}, "far.hex holds data up to 0100H, past the end"},
        {{"write", "-c", "24C02", file("bad.hex")}, "bad.hex: line 2: checksum FDH is wrong"},
        {{"write", "-c", "24C02", file("open.hex")},
         "line 2: the file ends without an end-of-file"},
        {{"write", "-c", "24C02", "-s", "2", file("far.hex")},
         "-s cannot be used with an Intel HEX"},
        {{"erase", "-c", "24C02", "--fill", "0x1FF"}, "--fill \"0x1FF\" is too large"},
        {{"read", "-c", "24C02", "-o", file("link.bin")}, "link.bin is a symbolic link to nothing"},
        {{"read", "-c", "24C02", "-o", file("victim")}, "victim is read-only (mode 0444)"},
        {{"read", "-c", "24C02", "-o", file("no/such/dir.bin")}, "cannot create a file beside"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[0] + " " + row.args.back());
        const ProgramResult result = runCli(row.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(row.says), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(sim().readChip(), chip);
    }
    // The read-only target and the dangling link are left as they were, not overwritten or
    // replaced.
    EXPECT_EQ(readBytes(file("victim")), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(fs::is_symlink(file("link.bin")));
    // Only the entries made above and the folder's own remain; a temporary output left by a
    // refused read would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 9)
        << "no temporary left behind";
}

// With one injected failure, the retry succeeds. With two, the same chunk fails twice and is
// reported: the write names its 128-byte chunk 0000H-007FH, and the read names 0000H-00FFH.
TEST_F(EepromCommands, AFailedChunkIsRetriedOnceThenReportedWithItsAddress) {
    fitChip(CORVANE_24C02, 5);
    const auto data = randomBytes(256, 9);
    writeBytes(file("data.bin"), data);

    sim().failNextTransfers(1);
    // --force: the detection before the work would use up the injected failures.
    ProgramResult result =
        runCli({"write", "-c", "24C02", "--force", "--no-verify", file("data.bin")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(sim().readChip(), data);

    // The chip is erased, so the check of FFs after the failing write shows that nothing of it
    // landed.
    sim().setChipType(CORVANE_24C02);
    sim().failNextTransfers(2);
    result = runCli({"write", "-c", "24C02", "--force", file("data.bin")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "parvex-cli: write: writing the 24C02 at 0000H-007FH failed twice: the "
                          "chip acknowledges its address 50H but a data byte was refused (NAK), "
                          "or the library failed (0 of 256 bytes written before).\n");
    EXPECT_EQ(sim().readChip(), std::vector<uint8_t>(256, 0xFF));

    sim().failNextTransfers(2);
    result = runCli({"read", "-c", "24C02", "--force", "-o", file("out.bin")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("reading the 24C02 at 0000H-00FFH failed twice in the library; "
                              "the chip answers at 50H"),
              std::string::npos)
        << result.err;
    // A read that fails leaves no output file.
    EXPECT_FALSE(fs::exists(file("out.bin")));
}

// The read must stop between chunks: it has begun but not finished, and neither its temporary nor
// the output is left.
TEST_F(EepromCommands, CtrlCStopsAReadBetweenChunks) {
    fitChip(CORVANE_24C512, 1);
    sim().setTiming(100000); // 5.9 s of wire time for the whole chip
    const fs::path out = file("chip.bin");
    RunningProgram running = startCli({"read", "-c", "24C512", "-o", out.string()}, dir_);
    // The output's temporary appears after the Ctrl+C handler is in place and before the
    // first chunk; then the read is under way.
    const auto temporaryExists = [&] {
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().rfind("chip.bin.", 0) == 0)
                return true;
        return false;
    };
    // The wait for the temporary is at most 2000 × 5 ms, 10 s.
    for (int i = 0; i < 2000 && !temporaryExists(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(temporaryExists());
    // The pause lets some chunks be read before the SIGINT, while most of the chip remains unread.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(running.pid, SIGINT);
    const ProgramResult result = running.wait();
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("parvex-cli: read: stopped by Ctrl+C after reading "),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(" of 65536 bytes."), std::string::npos) << result.err;
    // The stop came before the last chunk.
    EXPECT_EQ(result.err.find("after reading 65536 "), std::string::npos) << result.err;
    EXPECT_FALSE(temporaryExists());
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(EepromCommands, IntelHexRoundTripsThroughTheChip) {
    // The 0x20 bytes from 0FFF0H cross 10000H, so the HEX file must hold an extended linear
    // address record that sets the upper half to 0001. Its checksum is 02+04+01 = 07, and 100H −
    // 07H = F9H.
    const auto chip = fitChip(CORVANE_24C1024, 21);
    ASSERT_EQ(
        runCli({"read", "-c", "24C1024", "-s", "0xFFF0", "-n", "0x20", "-o", file("part.ihex")})
            .status,
        0);
    const auto text = readBytes(file("part.ihex"));
    EXPECT_NE(std::string(text.begin(), text.end()).find(":020000040001F9\n"), std::string::npos);
    sim().setChipType(CORVANE_24C1024);
    // An Intel HEX file carries its own addresses, so no -s is given, and the bytes land back at
    // 0FFF0H.
    const ProgramResult write = runCli({"write", "-c", "24C1024", file("part.ihex")});
    ASSERT_EQ(write.status, 0) << write.err;
    const auto after = sim().readChip();
    EXPECT_TRUE(std::equal(chip.begin() + 0xFFF0, chip.begin() + 0x10010, after.begin() + 0xFFF0));
    // The neighbouring bytes on each side stay erased.
    EXPECT_EQ(after[0xFFEF], 0xFF);
    EXPECT_EQ(after[0x10010], 0xFF);
}

TEST_F(EepromCommands, ASetIsFollowedByAGetWhileTheWriteCycleRuns) {
    fitChip(CORVANE_24C02, 9); // contents that show the address width
    // A slower timing lets the get start while the set's write may still be running, and the get
    // must still return the new value.
    sim().setTiming(400000);
    ASSERT_EQ(runCli({"set", "50H", "7", "0A5H"}).status, 0);
    const ProgramResult get = runCli({"get", "50H", "7"});
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(get.out, "A5\n");
    ASSERT_EQ(runCli({"set", "50H", "8", "0x5A"}).status, 0);
    // Without -o, a bin read writes the raw bytes to out.
    const ProgramResult read = runCli({"read", "-c", "24C02", "-s", "7", "-n", "2", "-f", "bin"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "\xA5\x5A");
}

} // namespace
} // namespace parvex::cli::testing
