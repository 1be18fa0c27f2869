// SPDX-License-Identifier: MIT
// How commands end: the exit status of the comparing commands, the bytes a write says it
// wrote, the progress bar on a terminal, and the signals that stop a write.
#include "ProgramRunner.h"

#include "CorvaneX.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

namespace parvex::cli::testing {
namespace {

using nlohmann::json;
using Outcomes = CliTest;

// verify and blank answer as cmp does: 0 the same, 1 a difference, 2 trouble; --json
// tells a difference (its count) from trouble (its cause or error).
TEST_F(Outcomes, ComparingCommandsAnswerAsCmpDoes) {
    const auto chip = fitChip(CORVANE_24C02, 3);
    writeBytes(file("same.bin"), chip);
    auto other = chip;
    // Flipping the low bit of byte 0x42 makes exactly one differing byte, which is why the
    // difference row expects "in 1 byte, the first at 0042H".
    other[0x42] ^= 1;
    writeBytes(file("other.bin"), other);
    const std::string same = file("same.bin").string(), differs = file("other.bin").string();
    struct Row {
        const char* name;
        std::function<void()> scene;
        std::vector<std::string> args;
        int status;
        const char* jsonKey; // "differences" for a difference, else what says the trouble
        // says must appear somewhere in stderr; the first row's empty string matches any output.
        std::string says;
    } rows[] = {
        {"verify: the same", [] {}, {"verify", "-c", "24C02", same}, 0, "differences", ""},
        {"verify: a difference",
         [] {},
         {"verify", "-c", "24C02", differs},
         1,
         "differences",
         "differs from " + differs + " in 1 byte, the first at 0042H"},
        {"verify: unplugged",
         [&] { sim().unplug(); },
         {"verify", "-c", "24C02", same},
         2,
         "cause",
         "could not be opened"},
        {"verify: the library fails",
         [&] { sim().failNextTransfers(4); },
         {"verify", "-c", "24C02", "--force", same},
         2,
         "cause",
         "failed twice in the library"},
        {"verify: no such file",
         [] {},
         {"verify", "-c", "24C02", file("none.bin").string()},
         2,
         "error",
         "cannot open"},
        {"verify: bad arguments", [] {}, {"verify", "-c", "24C03", same}, 2, "error", "24C03"},
        {"blank: not blank",
         [] {},
         {"blank", "-c", "24C02", "--force"},
         1,
         "differences",
         "is not blank"},
        {"blank: nothing answers",
         [&] { sim().setNakAddress(0x50); },
         {"blank", "-c", "24C02", "--force"},
         2,
         "cause",
         "acknowledge"},
        {"blank: --fill \"\"", [] {}, {"blank", "-c", "24C02", "--fill", ""}, 2, "error", "empty"},
    };
    // Each row starts from a plugged, fault-free simulator, so a scene set up by one row (unplug,
    // NAK, failing transfers) cannot carry over into the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim().clearFaults();
        sim().plug();
        row.scene();
        // --json goes before the command name; stdout then holds the JSON report, while the human
        // message still goes to stderr and is checked there.
        std::vector<std::string> args{"--json"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ProgramResult result = runCli(args);
        EXPECT_EQ(result.status, row.status) << result.err;
        EXPECT_NE(result.err.find(row.says), std::string::npos) << result.err;
        const json report = json::parse(result.out);
        EXPECT_EQ(report.value("status", 0), row.status) << result.out;
        EXPECT_TRUE(report.contains(row.jsonKey)) << result.out;
        // differences must be present and nonzero exactly when the status is 1, so a status-0
        // verify must report differences as 0.
        EXPECT_EQ(report.contains("differences") && report["differences"] != 0, row.status == 1)
            << result.out;
    }
    // Once the faults are cleared, the chip must still hold its first contents, which shows that
    // none of these verify or blank runs wrote to it.
    sim().clearFaults();
    sim().plug();
    EXPECT_EQ(sim().readChip(), chip) << "only read";
}

TEST_F(Outcomes, ChangedOnlySaysTheBytesItWrote) {
    // The image differs in bytes 0x345 and 0x346, both in the page 0x340–0x35F, and in byte 0xFFF,
    // in the last page. That is 2 pages of 32 bytes, which is where the first row's 64 bytes and
    // 126 pages already right come from.
    const auto chip = fitChip(CORVANE_24C32, 6); // 32-byte pages, 128 of them
    auto image = chip;
    image[0x345] ^= 0xFF;
    image[0x346] ^= 0xFF;
    image[0xFFF] ^= 0xFF;
    writeBytes(file("image.bin"), image);
    const std::string name = file("image.bin").string();
    struct Row {
        std::vector<std::string> args;
        std::vector<uint8_t> before;
        const char* says;
        int pagesWritten;
        int bytesWritten;
    } rows[] = {
        {{"write", "-c", "24C32", "--changed-only", name},
         chip,
         "Wrote 64 bytes of {} (of 4096) to the 24C32 and verified.\n"
         "2 pages written, 126 already right.\n",
         2,
         64},
        {{"write", "-c", "24C32", "--changed-only", name},
         image,
         "Wrote 0 bytes of {} (of 4096) to the 24C32 and verified.\n"
         "0 pages written, 128 already right.\n",
         0,
         0},
        {{"write", "-c", "24C32", name},
         chip,
         "Wrote 4096 bytes of {} to the 24C32 and verified.\n",
         128,
         4096},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.says);
        std::string says = row.says;
        // The "{}" in each expected message is replaced with the image's path before comparing.
        says.replace(says.find("{}"), 2, name);
        // The chip is reset to row.before both here and before the --json run, because the first
        // run has already written the image.
        sim().writeChip(row.before);
        const ProgramResult said = runCli(row.args);
        ASSERT_EQ(said.status, 0) << said.err;
        // The comparison starts at "Wrote " so that any progress output before the final message
        // is ignored.
        EXPECT_EQ(said.err.substr(said.err.find("Wrote ")), says) << said.err;
        // Whether or not --changed-only is given, the chip ends up holding the image; only the
        // amount written differs.
        EXPECT_EQ(sim().readChip(), image);
        sim().writeChip(row.before);
        std::vector<std::string> args{"--json"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const json report = json::parse(runCli(args).out);
        EXPECT_EQ(report["pagesWritten"], row.pagesWritten);
        EXPECT_EQ(report["bytesWritten"], row.bytesWritten);
    }
}

// On a terminal the bar is drawn, then wiped before the final message, and nothing
// wipes the message after it.
TEST_F(Outcomes, TheProgressBarIsWipedBeforeTheFinalMessage) {
    fitChip(CORVANE_24C16, 5);
    // The wipe is a carriage return followed by the terminal's erase-to-end-of-line sequence,
    // which clears the bar's line before the message is printed.
    const std::string wipe = "\r\033[K";
    struct Row {
        std::vector<std::string> args;
        const char* message;
    } rows[] = {
        {{"read", "-c", "24C16", "--force", "-o", file("copy.bin").string()}, "Read 2048 bytes"},
        {{"write", "-c", "24C16", "--force", file("copy.bin").string()}, "Wrote 2048 bytes"},
        {{"verify", "-c", "24C16", "--force", file("copy.bin").string()}, "The 24C16 matches"},
        {{"blank", "-c", "24C16", "--force"}, "parvex-cli: blank: the 24C16 is not blank"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[0]);
        const ProgramResult result = runCliOnTerminal(row.args);
        const size_t message = result.err.find(row.message);
        ASSERT_NE(message, std::string::npos) << result.err;
        // The bar's text is recognised by "ing " in stderr; none of the final messages in these
        // rows contain it.
        EXPECT_NE(result.err.find("ing "), std::string::npos) << "a bar was drawn: " << result.err;
        // The wipe must come immediately before the final message, not merely somewhere earlier.
        EXPECT_EQ(result.err.substr(message - wipe.size(), wipe.size()), wipe) << result.err;
        // Searching from the message onward finds no wipe, so nothing printed later clears the
        // message.
        EXPECT_EQ(result.err.find(wipe, message), std::string::npos) << result.err;
    }
}

// SIGTERM and SIGHUP, like Ctrl+C, stop a write at a page and say how far it got; the
// first two still end the program by their signal.
TEST_F(Outcomes, EverySignalThatEndsAWriteSaysHowFarItGot) {
    const auto chip = fitChip(CORVANE_24C16, 7);
    const auto image = randomBytes(2048, 8);
    writeBytes(file("image.bin"), image);
    // The wire and write-cycle timings are slowed so the whole write takes long enough for a
    // signal to arrive after the first page and well before the last.
    sim().setTiming(100000);
    sim().setWriteCycleTime(10000); // 128 pages, 1.3 s: stopped after the first
    struct Row {
        const char* name;
        int signal;
        std::vector<std::string> args;
        const char* says;
        std::vector<uint8_t> written;
    } rows[] = {
        {"SIGTERM, write",
         SIGTERM,
         {"write", "-c", "24C16", "--force", file("image.bin").string()},
         "parvex-cli: write: stopped by SIGTERM after writing ",
         image},
        {"SIGHUP, write --changed-only",
         SIGHUP,
         {"write", "-c", "24C16", "--force", "--changed-only", file("image.bin").string()},
         "parvex-cli: write: stopped by SIGHUP after writing ",
         image},
        {"SIGTERM, erase",
         SIGTERM,
         {"erase", "-c", "24C16", "--force"},
         "parvex-cli: erase: stopped by SIGTERM after writing ",
         std::vector<uint8_t>(2048, 0xFF)},
        {"SIGINT, erase",
         SIGINT,
         {"erase", "-c", "24C16", "--force", "--fill", "00"},
         "parvex-cli: erase: stopped by Ctrl+C after writing ",
         std::vector<uint8_t>(2048, 0x00)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim().writeChip(chip);
        RunningProgram running = startCli(row.args, dir_);
        bool begun = false;
        // The loop polls every 1 ms, up to 5000 times, until the chip differs from its starting
        // contents, which means at least one page has landed.
        for (int i = 0; i < 5000 && !begun; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            begun = sim().readChip() != chip;
        }
        ASSERT_TRUE(begun);
        ::kill(running.pid, row.signal);
        const ProgramResult result = running.wait();
        // Ctrl+C ends the program with status 1, while SIGTERM and SIGHUP end it by the signal
        // itself, as reported in result.signal.
        if (row.signal == SIGINT)
            EXPECT_EQ(result.status, 1);
        else
            EXPECT_EQ(result.signal, row.signal);
        const size_t at = result.err.find(row.says);
        ASSERT_NE(at, std::string::npos) << result.err;
        // The number right after the message is the count of bytes written; stoul reads only its
        // leading digits.
        const size_t done = std::stoul(result.err.substr(at + std::string(row.says).size()));
        EXPECT_NE(result.err.find(" of 2048 bytes."), std::string::npos) << result.err;
        EXPECT_GT(done, 0u);
        EXPECT_LT(done, 2048u);
        // The 24C16 is written in 16-byte pages, so a stop between pages leaves a multiple of 16.
        EXPECT_EQ(done % 16, 0u) << "at a page boundary";
        const auto found = sim().readChip();
        // Everything before the stop point holds what the command writes: the image for write, and
        // the fill byte for erase (FF by default, 00 with --fill 00).
        EXPECT_TRUE(std::equal(found.begin(), found.begin() + long(done), row.written.begin()));
        EXPECT_TRUE(std::equal(found.begin() + long(done), found.end(), chip.begin() + long(done)))
            << "nothing after the page it stopped at";
    }
}

} // namespace
} // namespace parvex::cli::testing
