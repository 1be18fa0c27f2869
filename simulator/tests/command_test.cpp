// SPDX-License-Identifier: MIT
// corvanex-sim run as a process: what each command shows and changes, and bad arguments
// refused with a message, a non-zero exit and no change.
#include "TestSupport.h"

#include "CorvaneX.h"
#include "SimControl.h"

namespace corvanex::sim::testing {
namespace {

namespace fs = std::filesystem;

class Command : public StateDirTest {
protected:
    CommandResult run(const std::vector<std::string>& args) {
        CommandResult result = runControlCommand(args);
        EXPECT_TRUE(result.exitCode == 0 || !result.err.empty()) << "a failure says why";
        return result;
    }
};

TEST_F(Command, HelpNamesEveryCommand) {
    const CommandResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: corvanex-sim [--state-dir DIR] COMMAND", 0), 0u) << help.out;
    for (const char* word :
         {"status", "plug", "unplug", "chip TYPE", "switches HEX", "dump [START [LENGTH]]",
          "load FILE", "save FILE", "timing off|100k|400k", "fail-transfers N", "fail-open",
          "short-count N", "clear-faults", "reset", "--state-dir DIR"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

TEST_F(Command, StatusDrawsTheLedsAndSwitchesBitByBit) {
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    const uint8_t leds = 0x7E; // LED1 and LED8 lit
    uint32_t length = 1;
    ASSERT_NE(Corvane_MemWriteAddr0(0, &leds, &length), 0);
    ASSERT_EQ(run({"switches", "FE"}).exitCode, 0); // ON1 on

    const CommandResult status = run({"status"});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    for (const char* part : {"plugged in", "24C02, 256 bytes", "LEDs 7EH", "LED1 (*)", "LED2 ( )",
                             "LED7 ( )", "LED8 (*)", "Switches FEH", "ON1 [x]", "ON2 [ ]",
                             "ON8 [ ]", "Wire timing:   off", "Faults:        none"})
        EXPECT_NE(status.out.find(part), std::string::npos) << part << "\n" << status.out;
}

TEST_F(Command, SettingsShowInTheStatus) {
    ASSERT_EQ(run({"unplug"}).exitCode, 0);
    ASSERT_EQ(run({"chip", "24c16"}).exitCode, 0);
    ASSERT_EQ(run({"timing", "100k"}).exitCode, 0);
    ASSERT_EQ(run({"fail-transfers", "3"}).exitCode, 0);
    ASSERT_EQ(run({"fail-open"}).exitCode, 0);
    ASSERT_EQ(run({"short-count", "2"}).exitCode, 0);
    SimStatus s = control().status();
    EXPECT_FALSE(s.plugged);
    EXPECT_EQ(s.chipType, CORVANE_24C16);
    EXPECT_EQ(s.i2cClockHz, 100000u);
    EXPECT_EQ(s.failTransfers, 3u);
    EXPECT_TRUE(s.failNextOpen);
    EXPECT_EQ(s.shortCount, 2u);
    const CommandResult status = run({"status"});
    for (const char* part : {"pulled out", "24C16, 2048 bytes", "I2C at 100 kHz",
                             "the next 3 transfers fail", "the next open fails", "at most 2 bytes"})
        EXPECT_NE(status.out.find(part), std::string::npos) << part << "\n" << status.out;

    ASSERT_EQ(run({"clear-faults"}).exitCode, 0);
    ASSERT_EQ(run({"timing", "off"}).exitCode, 0);
    ASSERT_EQ(run({"chip", "12"}).exitCode, 0);
    s = control().status();
    EXPECT_EQ(s.failTransfers, 0u);
    EXPECT_FALSE(s.failNextOpen);
    EXPECT_FALSE(s.shortCount);
    EXPECT_EQ(s.i2cClockHz, 0u);
    EXPECT_EQ(s.chipCapacity, 524288u);
}

TEST_F(Command, DumpListsSixteenBytesALineWithAddressAndText) {
    std::vector<uint8_t> image(256, 0xFF);
    const std::string hello = "Hello, I2C!";
    std::copy(hello.begin(), hello.end(), image.begin() + 0x12);
    control().writeChip(image);
    const CommandResult part = run({"dump", "10", "10"});
    ASSERT_EQ(part.exitCode, 0) << part.err;
    EXPECT_EQ(part.out,
              "0010: FF FF 48 65 6C 6C 6F 2C 20 49 32 43 21 FF FF FF  |..Hello, I2C!...|\n");
    const CommandResult whole = run({"dump"});
    EXPECT_EQ(std::count(whole.out.begin(), whole.out.end(), '\n'), 16);
    const CommandResult tail = run({"dump", "FE"});
    EXPECT_EQ(tail.out, "00FE: FF FF                                            |..|\n");
}

TEST_F(Command, SaveAndLoadCarryTheWholeChip) {
    const auto image = pattern(256, 21);
    control().writeChip(image);
    const fs::path file = dir_ / "image.bin";
    ASSERT_EQ(run({"save", file.string()}).exitCode, 0);
    EXPECT_EQ(readFileBytes(file), image);
    ASSERT_EQ(run({"reset"}).exitCode, 0);
    EXPECT_EQ(control().readChip(), std::vector<uint8_t>(256, 0xFF));
    ASSERT_EQ(run({"load", file.string()}).exitCode, 0);
    EXPECT_EQ(control().readChip(), image);
}

TEST_F(Command, StateDirOptionOverridesTheEnvironment) {
    const fs::path other = dir_ / "other";
    ASSERT_EQ(run({"--state-dir", other.string(), "chip", "24C08"}).exitCode, 0);
    EXPECT_EQ(SimControl(other).status().chipType, CORVANE_24C08);
    EXPECT_EQ(control().status().chipType, CORVANE_24C02);
    ASSERT_EQ(run({"--state-dir=" + other.string(), "unplug"}).exitCode, 0);
    EXPECT_FALSE(SimControl(other).status().plugged);
    EXPECT_TRUE(control().status().plugged);
}

struct BadArguments {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* says;
};

const BadArguments badArguments[] = {
    {"NoCommand", {}, 2, "No command"},
    {"UnknownCommand", {"frobnicate"}, 2, "Unknown command \"frobnicate\""},
    {"UnknownOption", {"--bogus", "status"}, 2, "Unknown option"},
    {"StateDirWithoutFolder", {"status", "--state-dir"}, 2, "--state-dir needs a folder"},
    {"ExtraArgument", {"plug", "now"}, 2, "takes no arguments"},
    {"ChipMissingType", {"chip"}, 2, "needs an argument"},
    {"ChipUnknown", {"chip", "24C03"}, 2, "Unknown chip type"},
    {"ChipNumberTooLarge", {"chip", "13"}, 2, "Unknown chip type"},
    {"SwitchesTooLarge", {"switches", "1FF"}, 2, "00 to FF"},
    {"SwitchesNotHex", {"switches", "xy"}, 2, "00 to FF"},
    {"TimingUnknown", {"timing", "200k"}, 2, "off, 100k or 400k"},
    {"FailTransfersNegative", {"fail-transfers", "-1"}, 2, "decimal count"},
    {"FailTransfersNotANumber", {"fail-transfers", "three"}, 2, "decimal count"},
    {"FailTransfersTooLarge", {"fail-transfers", "4294967296"}, 2, "decimal count"},
    {"ShortCountMissing", {"short-count"}, 2, "needs an argument"},
    {"DumpNotHex", {"dump", "zz"}, 2, "hex number"},
    {"DumpBeyondTheChip", {"dump", "100"}, 2, "beyond the chip"},
    {"DumpPastTheEnd", {"dump", "F0", "11"}, 2, "past the end"},
    {"LoadMissingFile", {"load", "/nonexistent/image.bin"}, 1, "/nonexistent/image.bin"},
    {"LoadWrongSize", {"load", "@wrong-size"}, 2, "holds 256 bytes"},
    {"SaveIntoMissingFolder", {"save", "/nonexistent/image.bin"}, 1, "/nonexistent/image.bin"},
};

void PrintTo(const BadArguments& c, std::ostream* out) {
    *out << c.name;
}

class CommandBadArguments : public Command, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(CommandBadArguments, MessageNonZeroExitAndNothingChanged) {
    control().writeChip(pattern(256, 4));
    std::vector<std::string> args = GetParam().args;
    for (auto& a : args)
        if (a == "@wrong-size") {
            a = (dir_ / "wrong-size.bin").string();
            writeFileBytes(a, std::vector<uint8_t>(255, 0));
        }
    const auto stateBefore = readFileBytes(dir_ / "state");
    const auto chipBefore = readFileBytes(dir_ / "chip.bin");

    const CommandResult result = run(args);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    EXPECT_EQ(result.err.rfind("corvanex-sim: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(GetParam().says), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(readFileBytes(dir_ / "state"), stateBefore);
    EXPECT_EQ(readFileBytes(dir_ / "chip.bin"), chipBefore);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandBadArguments, ::testing::ValuesIn(badArguments),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvanex::sim::testing
