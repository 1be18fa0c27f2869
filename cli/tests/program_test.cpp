// SPDX-License-Identifier: MIT
// The program as a user runs it: command lines with their exact output and exit status,
// the bus scan, an unplugged adapter and a missing library.
#include "ProgramRunner.h"

#include "CorvaneX.h"

#include <nlohmann/json.hpp>

namespace parvex::cli::testing {
namespace {

namespace fs = std::filesystem;

// A 24C02 holding 00H, 01H, ... FFH, switches 7EH (ON1 and ON8 on).
class CommandLines : public CliTest {
protected:
    // Fills the 256 cells with their own addresses, so any cell read back names itself; a read at
    // 30H, for example, yields the bytes 30 31 32 33, shown as "0123" in a dump.
    void SetUp() override {
        CliTest::SetUp();
        std::vector<uint8_t> counting(256);
        for (int i = 0; i < 256; ++i)
            counting[i] = static_cast<uint8_t>(i);
        sim().writeChip(counting);
        // 7EH has only bits 0 and 7 clear, and the switches row expects "ON1 ON8". So a switch
        // reads ON when its bit is 0.
        sim().setSwitches(0x7E);
    }
};

// Numbers without a suffix are hexadecimal: in "--json get 50 10", the 50 is device 80 and the 10
// is cell 16, and that cell holds 16. The rows run in order against one simulated adapter, so the
// writes among them are checked after the loop.
TEST_F(CommandLines, PrintWhatTheyShould) {
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string out;
    } rows[] = {
        {{"get", "50H", "3"}, 0, "03\n"},
        {{"get", "0x50", "0xFF"}, 0, "FF\n"},
        {{"--json", "get", "50", "10"},
         0,
         R"({"addressBytes":1,"cell":16,"command":"get","device":80,"value":16})"
         "\n"},
        {{"read", "-c", "24c02", "-s", "0x30", "-n", "4", "-f", "dump"},
         0,
         "0030: 30 31 32 33                                      |0123|\n"},
        {{"read", "-c", "24C02", "-s", "0x10", "-n", "2", "-f", "ihex"},
         0,
         ":020010001011CD\n:00000001FF\n"},
        {{"--json", "read", "-c", "24C02", "-s", "FE"},
         0,
         R"({"command":"read","data":"FE FF","format":"bin","length":2,"start":254,"type":"24C02"})"
         "\n"},
        {{"transfer", "-w", "A010", "-r", "3"}, 0, "10 11 12\n"},
        {{"--json", "transfer", "-w", "A0 20", "-r", "1"},
         0,
         R"({"command":"transfer","read":[32],"written":[160,32]})"
         "\n"},
        {{"switches"}, 0, "7E  ON: ON1 ON8\n"},
        {{"--json", "switches", "-a", "1"},
         0,
         R"({"address":1,"command":"switches","on":[1,8],"switches":126})"
         "\n"},
        {{"mem", "read", "0", "2"}, 0, "7E 7E\n"},
        {{"--json", "leds", "0x81"},
         0,
         R"({"address":0,"command":"leds","leds":129})"
         "\n"},
        {{"epp", "write", "addr", "10"}, 0, ""},
        {{"--quiet", "set", "50H", "0", "0xAA"}, 0, ""},
        {{"set", "50H", "0", "AG"}, 2, ""},
        {{"get", "0x51", "0"}, 1, ""},
        {{"transfer", "-w", "A200", "-r", "1"}, 1, ""},
        {{"read", "-c", "24C03"}, 2, ""},
        {{"--json", "get", "0x51", "0"},
         1,
         R"j({"cause":"no-device","command":"get","error":"reading cell 00H of device 51H failed: nothing acknowledges 51H (NAK)","status":1})j"
         "\n"},
    };
    // A nonzero status must come with an empty stdout; usage errors such as the bad byte "AG" or
    // the unknown type 24C03 give 2, and a device that does not acknowledge gives 1.
    for (const Row& row : rows) {
        std::string line;
        for (const auto& a : row.args)
            line += a + ' ';
        // Tags each failure with the command line that caused it, so a failing row can be told
        // apart from the rest.
        SCOPED_TRACE(line);
        const ProgramResult result = runCli(row.args);
        EXPECT_EQ(result.status, row.status) << result.err;
        EXPECT_EQ(result.out, row.out);
        // rfind with position 0 only matches at the start, so this checks that the message begins
        // with the program's name.
        if (row.status != 0) {
            // one line naming the command
            EXPECT_EQ(result.err.rfind("parvex-cli: ", 0), 0u) << result.err;
        }
    }
    // These values come from the leds 0x81, epp write addr 10 and set rows; 10 is hexadecimal,
    // hence 0x10.
    EXPECT_EQ(sim().status().leds, 0x81);
    EXPECT_EQ(sim().status().eppAddress, 0x10);
    EXPECT_EQ(sim().readChip()[0], 0xAA);
}

// Each row sets the chip type, then checks the JSON address list and the printed grid; a 24C16
// answers on eight block addresses, 50H to 57H.
TEST_F(CommandLines, ScanFindsTheBlockAddressesOfTheChip) {
    struct Row {
        int type;
        std::vector<int> addresses;
    } rows[] = {
        {CORVANE_24C02, {0x50}},
        {CORVANE_24C16, {0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57}},
        {CORVANE_24C04, {0x50, 0x51}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        sim().setChipType(row.type);
        const ProgramResult json = runCli({"--json", "scan"});
        ASSERT_EQ(json.status, 0) << json.err;
        const auto parsed = nlohmann::json::parse(json.out);
        EXPECT_EQ(parsed["addresses"].get<std::vector<int>>(), row.addresses);

        const ProgramResult grid = runCli({"scan"});
        ASSERT_EQ(grid.status, 0);
        // Finds the grid row for 50H, which must be present for every chip type.
        const size_t row50 = grid.out.find("\n50:");
        ASSERT_NE(row50, std::string::npos) << grid.out;
        std::string expected = "\n50:";
        // Builds the row 50H to 5FH cell by cell: the address in two hex digits where something
        // answers, "--" elsewhere; for a 24C04 this gives " 50 51 -- -- ...".
        for (int a = 0x50; a < 0x60; ++a) {
            const bool found =
                std::find(row.addresses.begin(), row.addresses.end(), a) != row.addresses.end();
            char cell[4];
            // A 4-byte buffer holds two hex digits and the terminating NUL.
            std::snprintf(cell, sizeof cell, "%02X", a);
            expected += std::string(" ") + (found ? cell : "--");
        }
        EXPECT_EQ(grid.out.substr(row50, expected.size()), expected);
        // The grid has exactly nine line ends, whatever the chip type.
        EXPECT_EQ(std::count(grid.out.begin(), grid.out.end(), '\n'), 9);
    }
}

// With the adapter gone, each command must fail in the same way: status 1, one exact stderr line
// naming the command, and nothing on stdout.
TEST_F(CommandLines, AnUnpluggedAdapterFailsEveryCommandWithStatus1) {
    sim().unplug();
    const std::vector<std::vector<std::string>> lines{
        {"scan"},
        {"read", "-c", "24C02", "-o", file("x.bin").string()},
        {"get", "50H", "0"},
        {"switches"},
        {"erase", "-c", "24C02"}};
    for (const auto& args : lines) {
        SCOPED_TRACE(args[0]);
        const ProgramResult result = runCli(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  "parvex-cli: " + args[0] +
                      ": the adapter (device 0) could not be opened; is it plugged in?\n");
        EXPECT_EQ(result.out, "");
    }
    // The failed read must not leave an output file behind.
    EXPECT_FALSE(fs::exists(file("x.bin")));
    sim().plug();
    // Once plugged back in, the chip still holds its counting bytes; cell 5 is still 5, so the
    // erase wrote nothing.
    EXPECT_EQ(sim().readChip()[5], 5) << "the erase did nothing";
}

// Device indexes are hexadecimal like every number, and echoed so: --device 10 is the
// seventeenth adapter, "device 10H", never "device 16".
TEST_F(CommandLines, AMissingAdapterIsNamedByTheIndexGiven) {
    struct Row {
        const char* given;
        const char* named;
    } rows[] = {
        {"10", "device 10H"}, {"0x1F", "device 1FH"}, {"9", "device 9"}, {"AH", "device AH"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        const ProgramResult result = runCli({"--device", row.given, "scan"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, std::string("parvex-cli: scan: the adapter (") + row.named +
                                  ") could not be opened; is it plugged in?\n");
    }
}

// buses names each adapter by the --device that picks it, in hex as --device reads it.
TEST_F(CommandLines, BusesNamesAdaptersAsDeviceTakesThem) {
    // Eleven adapters take indexes 0 through AH, so the last is "--device AH" and no "--device 10"
    // can appear.
    sim().setDeviceCount(0x0B);
    const ProgramResult result = runCli({"buses"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("--device 9\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("--device AH\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("--device 10"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("adapter-AH\t"), std::string::npos) << result.out;
}

TEST_F(CommandLines, AMissingLibraryIsNamed) {
    // A copy of the program alone in a folder finds no library beside it or on the path.
    const fs::path alone = file("alone");
    fs::create_directory(alone);
    // The test copies only the executable, not the library, so loading the library must fail and
    // be reported under the command's name.
    fs::copy_file(programFolder() / "parvex-cli", alone / "parvex-cli");
    const ProgramResult result = run(alone / "parvex-cli", {"switches"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("parvex-cli: switches: cannot load libCorvaneX.so"),
              std::string::npos)
        << result.err;
}

TEST_F(CommandLines, UsageErrorsChangeNothingAndSayWhy) {
    const auto before = sim().readChip();
    // 100H is one past the largest byte, FFH, so the command fails as a usage error with status 2,
    // and the chip must be unchanged.
    const ProgramResult result = runCli({"set", "50", "0", "100H"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "parvex-cli: set: BYTE \"100H\" is too large (at most FFH).\n");
    EXPECT_EQ(sim().readChip(), before);
    const ProgramResult help = runCli({"--help"});
    EXPECT_EQ(help.status, 0);
    // Help goes to stdout with status 0 and lists the transfer command.
    EXPECT_NE(help.out.find("transfer"), std::string::npos);
}

} // namespace
} // namespace parvex::cli::testing
