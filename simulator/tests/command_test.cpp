// SPDX-License-Identifier: MIT
// corvanex-sim run as a process: what each command shows and changes, and bad arguments
// refused with a message, a non-zero exit and no change.
#include "TestSupport.h"

#include "CorvaneX.h"
#include "SimControl.h"
#include "WireTrace.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>

namespace corvanex::sim::testing {
namespace {

namespace fs = std::filesystem;

class Command : public StateDirTest {
protected:
    // Wraps runControlCommand so that every call, whatever it expects, checks that a non-zero exit
    // comes with a message on stderr.
    CommandResult run(const std::vector<std::string>& args) {
        CommandResult result = runControlCommand(args);
        EXPECT_TRUE(result.exitCode == 0 || !result.err.empty()) << "a failure says why";
        return result;
    }
};

TEST_F(Command, HelpNamesEveryCommand) {
    const CommandResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind from position 0 checks that the output starts with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: corvanex-sim [--state-dir DIR] [--device K] COMMAND", 0), 0u)
        << help.out;
    // Each phrase must appear somewhere in the help text. Syntax pieces and notes are checked
    // alike.
    for (const char* word : {"status",           "plug",
                             "unplug",           "chip TYPE",
                             "switches HEX",     "dump [START [LENGTH]]",
                             "load FILE",        "save FILE",
                             "timing off|CLOCK", "fail-transfers N",
                             "fail-open",        "short-count N",
                             "clear-faults",     "reset",
                             "--state-dir DIR",  "status [--json]",
                             "wp on|off",        "twr MS",
                             "nak ADDRESS|off",  "nak-byte N|off",
                             "trace on|off",     "trace show [N]",
                             "trace vcd FILE",   "--version",
                             "end in H",         "no standard 24C4096 exists",
                             "devices [N]",      "-d, --device K"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

TEST_F(Command, VersionNamesTheProgramAndItsVersion) {
    const CommandResult version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The whole of stdout must match: the program name, the version macro and one newline.
    EXPECT_EQ(version.out, "corvanex-sim " PARVEX_VERSION "\n");
}

// Every command that changes something says what it did, on one line of stdout.
struct Confirmation {
    const char* name;
    std::vector<std::string> args;
    const char* says;
};

// Numbers here follow the program's own rules. 7EH and 1000k (1000000 Hz) are read as given, and a
// fail-transfers count of 0 cancels the fault rather than arming it.
const Confirmation confirmations[] = {
    {"Switches", {"switches", "7EH"}, "The switches are set to 7EH."},
    {"TimingKilohertz", {"timing", "1000k"}, "Wire timing is on, I2C at 1000000 Hz."},
    {"TimingOff", {"timing", "off"}, "Wire timing is off."},
    {"WriteCycle", {"twr", "3.5"}, "The chip's write cycle time is 3.5 ms."},
    {"WriteProtectOn", {"wp", "on"}, "Write protect is on: the chip keeps its contents."},
    {"WriteProtectOff", {"wp", "off"}, "Write protect is off."},
    {"FailTransfers", {"fail-transfers", "2"}, "The next 2 transfers will fail."},
    {"FailTransfersCancelled", {"fail-transfers", "0"}, "No transfer will fail."},
    {"FailOpen", {"fail-open"}, "The next open will fail."},
    {"ShortCount", {"short-count", "3"}, "The next EPP or MEM transfer moves at most 3 bytes."},
    {"NakAddress", {"nak", "50H"}, "Device address 50H will not acknowledge."},
    {"NakAddressOff", {"nak", "off"}, "Every device address answers as its device does."},
    {"NakByte", {"nak-byte", "3"}, "Byte 3 of the next write will be refused."},
    {"NakByteOff", {"nak-byte", "off"}, "No byte will be refused."},
    {"ClearFaults", {"clear-faults"}, "No fault is pending."},
    {"TraceOn", {"trace", "on"}, "The wire trace is on and starts empty."},
    {"TraceOff", {"trace", "off"}, "The wire trace is off; what it recorded is kept."},
    {"Chip4096", {"chip", "24C4096"}, "Note: no standard 24C4096 exists;"},
};

class CommandConfirms : public Command, public ::testing::WithParamInterface<Confirmation> {};

// Each confirmation must exit 0, hold its sentence, end stdout with a newline and leave stderr
// empty.
TEST_P(CommandConfirms, WhatItChanged) {
    const CommandResult result = run(GetParam().args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(GetParam().says), std::string::npos) << result.out;
    EXPECT_EQ(result.out.back(), '\n');
    EXPECT_TRUE(result.err.empty()) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandConfirms, ::testing::ValuesIn(confirmations),
                         [](const auto& info) { return std::string(info.param.name); });

// Each setting goes through the process, then is read back through control(). 1MHz becomes 1000000
// Hz, and twr 10 (ms) becomes 10000 us. The status text is expected to call type 12 the 24C4096.
TEST_F(Command, NewSettingsReachTheStateAndShowInTheStatus) {
    ASSERT_EQ(run({"timing", "1MHz"}).exitCode, 0);
    ASSERT_EQ(run({"twr", "10"}).exitCode, 0);
    ASSERT_EQ(run({"wp", "on"}).exitCode, 0);
    ASSERT_EQ(run({"nak", "0x51"}).exitCode, 0);
    ASSERT_EQ(run({"nak-byte", "4"}).exitCode, 0);
    ASSERT_EQ(run({"chip", "12"}).exitCode, 0);
    const SimStatus s = control().status();
    EXPECT_EQ(s.i2cClockHz, 1000000u);
    EXPECT_EQ(s.writeCycleUs, 10000u);
    EXPECT_TRUE(s.writeProtect);
    EXPECT_EQ(s.nakAddress, 0x51);
    EXPECT_EQ(s.nakByte, 4u);
    const CommandResult status = run({"status"});
    for (const char* part :
         {"I2C at 1 MHz, 10 ms write cycle (tWR)", "Write protect: on",
          "device address 51H does not acknowledge", "byte 4 of the next write is refused",
          "no standard 24C4096 exists", "A18..A16 in the device address", "Trace:         off"})
        EXPECT_NE(status.out.find(part), std::string::npos) << part << "\n" << status.out;

    // clear-faults drops the NAK settings but keeps write protect.
    ASSERT_EQ(run({"clear-faults"}).exitCode, 0);
    EXPECT_EQ(control().status().nakAddress, std::nullopt);
    EXPECT_EQ(control().status().nakByte, 0u);
    EXPECT_TRUE(control().status().writeProtect) << "write protect is a pin, not a fault";
}

// Checks the JSON fields against the fixture's fresh state: a plugged 24C02 of 256 cells, no wire
// timing and a 5000 us write cycle. nak 50 is hex, so it reads back as 50H, and nakByte is null
// while off.
TEST_F(Command, StatusAsJson) {
    ASSERT_EQ(run({"short-count", "2"}).exitCode, 0);
    ASSERT_EQ(run({"nak", "50"}).exitCode, 0);
    ASSERT_EQ(run({"switches", "FE"}).exitCode, 0);
    const CommandResult result = run({"status", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto j = nlohmann::json::parse(result.out);
    EXPECT_EQ(j["stateFolder"], dir_.string());
    EXPECT_EQ(j["plugged"], true);
    EXPECT_EQ(j["chip"]["name"], "24C02");
    EXPECT_EQ(j["chip"]["capacity"], 256);
    EXPECT_EQ(j["chip"]["standard"], true);
    EXPECT_EQ(j["switches"], 0xFE);
    EXPECT_EQ(j["timing"]["i2cClockHz"], 0);
    EXPECT_EQ(j["timing"]["writeCycleUs"], 5000);
    EXPECT_EQ(j["faults"]["shortCount"], 2);
    EXPECT_EQ(j["faults"]["nakAddress"], 0x50);
    EXPECT_TRUE(j["faults"]["nakByte"].is_null());
    EXPECT_EQ(j["faults"]["failTransfers"], 0);
    EXPECT_EQ(j["trace"]["on"], false);

    // Switching to the 24C4096 flips the standard flag.
    ASSERT_EQ(run({"chip", "24C4096"}).exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(run({"status", "--json"}).out)["chip"]["standard"], false);
}

TEST_F(Command, HexNumbersMayEndInH) {
    std::vector<uint8_t> image(256, 0xFF);
    image[0x10] = 0x42;
    control().writeChip(image);
    const CommandResult withH = run({"dump", "10H", "1h"});
    ASSERT_EQ(withH.exitCode, 0) << withH.err;
    EXPECT_EQ(withH.out, run({"dump", "10", "1"}).out);
    EXPECT_EQ(withH.out.rfind("0010: 42 ", 0), 0u) << withH.out;
}

// Trace on, then one byte written over I2C and one MEM transfer. The trace then holds three
// transactions: the two I2C ones, which the VCD counts, and the MEM one as #3. trace show 1 prints
// only the newest.
TEST_F(Command, TraceShowsAndDumpsWhatWentOverTheWire) {
    ASSERT_EQ(run({"trace", "on"}).exitCode, 0);
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    ASSERT_NE(Corvane_WriteI2C(0, 0x50, 0x10, 0x5A), 0);
    const uint8_t leds = 0x0F;
    uint32_t length = 1;
    ASSERT_NE(Corvane_MemWriteAddr1(0, &leds, &length), 0);

    const CommandResult all = run({"trace", "show"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    for (const char* part : {"#1  I2C", "A0  address 50H, write  ACK", "5A  data written     ACK",
                             "#3  MEM address 1", "written, 1 byte: 0F"})
        EXPECT_NE(all.out.find(part), std::string::npos) << part << "\n" << all.out;
    const CommandResult last = run({"trace", "show", "1"});
    EXPECT_EQ(last.out.rfind("#3  MEM address 1", 0), 0u) << last.out;

    const fs::path vcd = dir_ / "wire.vcd";
    // A umask of 0 lets the test see the file mode unmasked. The old mask is put back right after
    // the command.
    const mode_t old = ::umask(0);
    const CommandResult dumped = run({"trace", "vcd", vcd.string()});
    ::umask(old);
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    EXPECT_NE(dumped.out.find("Wrote 2 I2C transactions"), std::string::npos) << dumped.out;
    const auto text = readFileBytes(vcd);
    EXPECT_NE(std::string(text.begin(), text.end()).find("$var wire 1 \" SDA $end"),
              std::string::npos);
    struct stat st {};
    ASSERT_EQ(::lstat(vcd.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0666u) << "the umask's mode (here 0), as for any new file";
    EXPECT_NE(run({"status"}).out.find("Trace:         on, 3 transactions kept"),
              std::string::npos);

    // Turning the trace off keeps its three transactions and records no more. Turning it on again
    // starts it empty.
    ASSERT_EQ(run({"trace", "off"}).exitCode, 0);
    ASSERT_NE(Corvane_WriteI2C(0, 0x50, 0x11, 0x5B), 0);
    EXPECT_EQ(control().readTrace().transactions.size(), 3u) << "nothing recorded while off";
    ASSERT_EQ(run({"trace", "on"}).exitCode, 0);
    EXPECT_EQ(run({"trace", "show"}).out, "The trace is empty.\n");
}

// A symbolic link and a folder are both refused with exit 2 and the path in the message. The
// link's target keeps its bytes, the link stays a link, and no name with .tmp is left in the state
// folder.
TEST_F(Command, TheVcdIsNeitherWrittenThroughALinkNorIntoAFolder) {
    const fs::path victim = dir_ / "victim";
    writeFileBytes(victim, {1, 2, 3});
    const fs::path link = dir_ / "wire.vcd";
    fs::create_symlink(victim, link);
    const fs::path folder = dir_ / "a-folder";
    fs::create_directory(folder);
    for (const fs::path& target : {link, folder}) {
        const CommandResult dumped = run({"trace", "vcd", target.string()});
        EXPECT_EQ(dumped.exitCode, 2) << dumped.err;
        EXPECT_NE(dumped.err.find(target.string()), std::string::npos) << dumped.err;
    }
    EXPECT_EQ(readFileBytes(victim), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(fs::is_symlink(link));
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos)
            << "no temporary left: " << e.path();
}

// Output that cannot be written (a full disk, a closed pipe) is a failure, not a success.
TEST_F(Command, StdoutThatCannotBeWrittenFails) {
    // The program is found next to the test executable. The shell sends its stdout to /dev/full,
    // where every write fails with no space left. Each command must then exit 1 with exactly that
    // message on stderr.
    const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path() / "corvanex-sim";
    const fs::path err = dir_ / "err.txt";
    for (const char* command : {"status", "dump", "devices"}) {
        const std::string line = exe.string() + " " + command + " >/dev/full 2>" + err.string();
        const int status = std::system(line.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), 1) << command;
        const auto said = readFileBytes(err);
        EXPECT_EQ(std::string(said.begin(), said.end()),
                  "corvanex-sim: cannot write to stdout: No space left on device.\n")
            << command;
    }
}

// One refused command line: exitCode is the status it must end with, and says must appear in
// stderr.
struct BadArguments {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* says;
};

// Exit 2 marks a bad argument and exit 1 a file that cannot be opened or made. @wrong-size is
// replaced by the path of a 255-byte file. In DumpLeadingZeroIsNotOctal, 010 read as hex is 10H,
// and 10H + F1H = 101H passes the 256-cell end. Read as octal, 8 + F1H = F9H would fit.
// FailTransfersTooLarge is 2^32, which a 32-bit count cannot hold.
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
    {"TimingTooFast", {"timing", "6M"}, 2, "from 1 kHz to 5 MHz"},
    {"TimingTooSlow", {"timing", "999"}, 2, "from 1 kHz to 5 MHz"},
    {"TimingNotAClock", {"timing", "fast"}, 2, "from 1 kHz to 5 MHz"},
    {"WriteCycleTooLong", {"twr", "100.001"}, 2, "0 to 100 ms"},
    {"WriteCycleNotANumber", {"twr", "5.x"}, 2, "0 to 100 ms"},
    {"WriteProtectNeither", {"wp", "yes"}, 2, "on or off"},
    {"NakAddressNot7Bit", {"nak", "80"}, 2, "7-bit device address"},
    {"NakByteNotANumber", {"nak-byte", "x"}, 2, "decimal byte number"},
    {"StatusUnknownOption", {"status", "--xml"}, 2, "only --json"},
    {"TraceUnknown", {"trace", "start"}, 2, "on, off, show [N] or vcd FILE"},
    {"TraceShowZero", {"trace", "show", "0"}, 2, "count of transactions"},
    {"TraceVcdWithoutFile", {"trace", "vcd"}, 2, "needs a file name"},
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
    // A number that cannot be read is refused with the rule.
    {"SwitchesNamesTheRule", {"switches", "1G"}, 2, "\"1G\" is not a number (numbers are hex"},
    {"DumpStartTooLarge", {"dump", "1FFFFFFFF"}, 2, "too large (at most FFFFFFFFH)"},
    {"DumpLeadingZeroIsNotOctal", {"dump", "010", "F1"}, 2, "past the end"},
    {"NegativeBeforeTheCommand", {"-5", "status"}, 2, "Unknown command \"-5\""},
};

// Lets GoogleTest print a failing row by its name instead of its raw bytes.
void PrintTo(const BadArguments& c, std::ostream* out) {
    *out << c.name;
}

class CommandBadArguments : public Command, public ::testing::WithParamInterface<BadArguments> {};

// The chip gets a known pattern, and the state file and chip image are kept as bytes before the
// run. A refused command must write exactly one prefixed line to stderr and nothing to stdout, and
// leave both files byte for byte as they were.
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

// Each instance takes its name from its row.
INSTANTIATE_TEST_SUITE_P(Table, CommandBadArguments, ::testing::ValuesIn(badArguments),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvanex::sim::testing
