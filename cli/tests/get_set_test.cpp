// SPDX-License-Identifier: MIT
// get and set without -a or -c: the address width told from the chip by reading, and a
// refusal that changes nothing where the contents cannot tell it.
#include "ProgramRunner.h"

#include "CorvaneX.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>

namespace parvex::cli::testing {
namespace {

using GetSet = CliTest;

// How a row fills its chip before the command: left erased as setChipType gives it, filled by
// fitChip, or with DE AD BE EF repeated.
enum class Contents { Erased, Random, Pattern };

TEST_F(GetSet, WithoutAWidthTheChipTellsItOrNothingIsSent) {
    const std::string hidden = "reads one value throughout, which hides whether it takes one "
                               "cell address byte or two; give -a 1 or -a 2, or -c TYPE.\n";
    // The cell is worked out from device address and argument. 53H FF on a 24C16 is block 3, so 3
    // * 256 + 0xFF = 0x3FF. 51H 7 on a 24C1024 puts bit 16 in the device address, so 0x10007.
    struct Row {
        int type;
        Contents contents;
        std::vector<std::string> args;
        int status;
        uint32_t cell; // of the chip: what get prints, where set writes
        std::string err;
    } rows[] = {
        {CORVANE_24C02, Contents::Random, {"get", "50", "10"}, 0, 0x10, ""},
        {CORVANE_24C02, Contents::Random, {"set", "50", "E0", "C3"}, 0, 0xE0, ""},
        {CORVANE_24C16, Contents::Random, {"get", "53", "FF"}, 0, 0x3FF, ""},
        {CORVANE_24C32, Contents::Random, {"get", "50", "10"}, 0, 0x10, ""},
        {CORVANE_24C32, Contents::Random, {"set", "50", "10", "5A"}, 0, 0x10, ""},
        {CORVANE_24C256, Contents::Random, {"get", "50", "FF"}, 0, 0xFF, ""},
        {CORVANE_24C1024, Contents::Random, {"set", "51", "7", "0"}, 0, 0x10007, ""},
        {CORVANE_24C64, Contents::Pattern, {"get", "50", "11"}, 0, 0x11, ""},
        {CORVANE_24C64, Contents::Pattern, {"set", "50", "11", "12"}, 0, 0x11, ""},
        {CORVANE_24C02, Contents::Pattern, {"get", "50", "2"}, 0, 0x02, ""},
        {CORVANE_24C32,
         Contents::Erased,
         {"get", "50", "10"},
         2,
         0,
         "get: the chip at 50H " + hidden},
        {CORVANE_24C32,
         Contents::Erased,
         {"set", "50", "10", "5A"},
         2,
         0,
         "set: the chip at 50H " + hidden},
        {CORVANE_24C02,
         Contents::Erased,
         {"set", "50", "10", "5A"},
         2,
         0,
         "set: the chip at 50H " + hidden},
        {CORVANE_24C16,
         Contents::Erased,
         {"--json", "set", "57", "0", "1"},
         2,
         0,
         "set: the chip at 57H " + hidden},
    };
    // The trace joins the arguments and the type number, so a failing row can be told apart.
    for (const Row& row : rows) {
        std::string line;
        for (const auto& a : row.args)
            line += a + ' ';
        SCOPED_TRACE(line + "on type " + std::to_string(row.type));
        sim().setChipType(row.type);
        std::vector<uint8_t> chip = sim().readChip();
        if (row.contents == Contents::Random)
            chip = fitChip(row.type, static_cast<unsigned>(row.type) + 40);
        for (size_t i = 0; row.contents == Contents::Pattern && i < chip.size(); ++i)
            chip[i] = std::array<uint8_t, 4>{0xDE, 0xAD, 0xBE, 0xEF}[i % 4];
        sim().writeChip(chip);

        const ProgramResult result = runCli(row.args);
        EXPECT_EQ(result.status, row.status) << result.err;
        // The command word comes after --json when that flag is first.
        const bool set = row.args[row.args[0] == "--json" ? 1 : 0] == "set";
        // For a successful set, the expected image gets the written byte, read as hex, at the
        // cell. Every other row expects the chip unchanged.
        if (row.status == 0 && set)
            chip[row.cell] = static_cast<uint8_t>(std::stoul(row.args.back(), nullptr, 16));
        EXPECT_EQ(sim().readChip(), chip) << "only the cell asked for changes";
        if (row.status == 0) {
            EXPECT_EQ(result.err, "");
            char byte[4];
            std::snprintf(byte, sizeof byte, "%02X\n", chip[row.cell]);
            EXPECT_EQ(result.out, set ? "" : byte);
        } else {
            // A refusal is the whole stderr text, prefixed with the program name.
            EXPECT_EQ(result.err, "parvex-cli: " + row.err);
        }
        // With --json, the object's status must equal the exit status, refusals included.
        if (row.args[0] == "--json") {
            EXPECT_EQ(nlohmann::json::parse(result.out)["status"], row.status);
        }
    }
}

// What the width was told from is in the JSON object, for scripts.
TEST_F(GetSet, TheWidthToldIsReported) {
    // The 24C512 is told as two address bytes. After it, the 24C08 at 52H is told as one.
    fitChip(CORVANE_24C512, 5);
    const ProgramResult two = runCli({"--json", "get", "50", "0"});
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(nlohmann::json::parse(two.out)["addressBytes"], 2);
    fitChip(CORVANE_24C08, 6);
    const ProgramResult one = runCli({"--json", "get", "52", "0"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(nlohmann::json::parse(one.out)["addressBytes"], 1);
}

} // namespace
} // namespace parvex::cli::testing
