// SPDX-License-Identifier: MIT
// -c auto and a type given against contents alike across a size boundary: auto takes no
// type it has not proven (no short image with exit status 0), and a type given is done
// as told unless the chip's answers rule it out.
#include "ProgramRunner.h"

#include "CorvaneX.h"

#include <functional>

namespace parvex::cli::testing {
namespace {

namespace fs = std::filesystem;

using ChipCheck = CliTest;

TEST_F(ChipCheck, AutoRefusesWhatTheContentsCannotShowAndTheTypeGivenIsDone) {
    struct Row {
        int type;
        const char* name;
        std::function<void(std::vector<uint8_t>&)> make;
        const char* found; // what -c auto names, or nullptr when it finds the type for certain
    } rows[] = {
        {CORVANE_24C02, "24C02",
         [](auto& b) { std::copy(b.begin(), b.begin() + 128, b.begin() + 128); },
         "it answers like a 24C01 (probable), or a 24C02"},
        {CORVANE_24C512, "24C512",
         [](auto& b) {
             for (size_t i = 0; i < b.size(); ++i)
                 b[i] = static_cast<uint8_t>(i);
         },
         "it answers like a 24C32 (probable), or one of 24C64, 24C128, 24C256, 24C512"},
        {CORVANE_24C512, "24C512",
         [](auto& b) { std::copy(b.begin(), b.begin() + 32, b.begin() + 0x1000); }, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.found ? row.found : ", certain"));
        fitChip(row.type, 41);
        auto chip = sim().readChip();
        row.make(chip);
        sim().writeChip(chip);
        fs::remove(file("auto.bin"));

        const ProgramResult automatic =
            runCli({"read", "-c", "auto", "-o", file("auto.bin").string()});
        if (row.found) {
            EXPECT_EQ(automatic.status, 1);
            EXPECT_NE(automatic.err.find(row.found), std::string::npos) << automatic.err;
            EXPECT_NE(automatic.err.find("give -c TYPE, or run detect --probe-write"),
                      std::string::npos)
                << automatic.err;
            EXPECT_FALSE(fs::exists(file("auto.bin"))) << "no short image";
        } else {
            EXPECT_EQ(automatic.status, 0) << automatic.err;
            EXPECT_EQ(readBytes(file("auto.bin")), chip);
        }

        const ProgramResult given =
            runCli({"read", "-c", row.name, "-o", file("given.bin").string()});
        EXPECT_EQ(given.status, 0) << given.err;
        EXPECT_EQ(readBytes(file("given.bin")), chip);
        EXPECT_EQ(sim().readChip(), chip);
    }
}

} // namespace
} // namespace parvex::cli::testing
