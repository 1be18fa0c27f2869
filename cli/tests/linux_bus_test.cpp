// SPDX-License-Identifier: MIT
// parvex-cli on a Linux I2C bus, run in process over a fake i2c-dev: the bus argument and
// its refusals, every cause in words with its exit status, the chip untouched where the
// command failed, and whole-chip work done.
#include "BusesCommand.h"
#include "CommandLine.h"
#include "Commands.h"
#include "FakeI2cDev.h"
#include "LinuxI2cAdapter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace parvex::cli {
namespace {

using i2cdev::testing::FakeI2cDev;

// Splits on whitespace only, so no argument built here can contain a space or be empty.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// A console of string streams, not a terminal, that never waits.
Console consoleOf(std::ostream& out, std::ostream& err) {
    return Console{out, err, false, false, {}, {}, {}, [](std::chrono::milliseconds) {}, {}};
}

struct Outcome {
    int status;
    std::string out, err;
};

// As main does it: the bus of --bus, with --force as given.
Outcome run(FakeI2cDev& kernel, const std::string& line) {
    // A line the parser rejects returns its status and text without a bus ever being opened.
    // Without --bus the adapter is given -1.
    const ParseResult parsed = parseCommandLine(words(line));
    if (!parsed.request)
        return {parsed.exitStatus, parsed.out, parsed.err};
    std::ostringstream out, err;
    Console console = consoleOf(out, err);
    i2cdev::LinuxI2cAdapter bus(parsed.request->bus.value_or(-1), parsed.request->force, kernel);
    const int status = runRequest(
        *parsed.request, bus, [] { return std::string(); }, console);
    return {status, out.str(), err.str()};
}

class LinuxBus : public ::testing::Test {
protected:
    void SetUp() override {
        // Bus 1 gets a 24C256, which answers at 50H, since the fixture keeps devices[0x50].
        chip_ = &kernel_.buses[1].fitEeprom(CORVANE_24C256);
        // Contents that show the type: no repeats at any power of two.
        std::mt19937 random(5);
        for (auto& b : chip_->memory)
            b = static_cast<uint8_t>(random());
        before_ = chip_->memory;
        kept_ = kernel_.buses[1].devices[0x50]; // alive when a case takes it off the bus
    }
    FakeI2cDev kernel_;
    i2cdev::testing::FakeEeprom* chip_ = nullptr;
    std::vector<uint8_t> before_;
    std::shared_ptr<i2cdev::testing::FakeDevice> kept_;
};

struct Refusal {
    const char* name;
    void (*arrange)(FakeI2cDev&);
    const char* line;
    int status;
    const char* says;
};

class Refusals : public LinuxBus, public ::testing::WithParamInterface<Refusal> {};

// Both the memory and pageWrites must be as before, so a refused command wrote no page at all.
TEST_P(Refusals, SayWhyAndLeaveTheChipAlone) {
    const Refusal& c = GetParam();
    c.arrange(kernel_);
    const Outcome r = run(kernel_, c.line);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(chip_->memory, before_);
    EXPECT_EQ(chip_->pageWrites, 0);
}

// The arrange step for rows that need no change to the fake kernel.
void nothing(FakeI2cDev&) {}

// Refusals of the command line itself exit 2: parallel-port commands, a malformed --bus, and --bus
// with --device. Failures the bus or kernel reports exit 1. The last lambda names each case after
// its name field.
INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(
        Refusal{"Leds", nothing, "--bus 1 leds 00", 2,
                "leds: /dev/i2c-1 is a Linux I2C bus, which has no parallel port"},
        Refusal{"Switches", nothing, "--bus /dev/i2c-1 switches", 2, "has no parallel port"},
        Refusal{"Epp", nothing, "--bus 1 epp write data 55", 2, "has no parallel port"},
        Refusal{"Mem", nothing, "--bus 1 mem read 1 1", 2, "has no parallel port"},
        Refusal{"BadBus", nothing, "--bus i2c-1 scan", 2,
                "--bus \"i2c-1\" must be a bus number N or its device file /dev/i2c-N"},
        Refusal{"BusAndDevice", nothing, "--bus 1 --device 1 erase -c 24C256", 2,
                "give one of them"},
        Refusal{"MissingBus", nothing, "--bus 7 erase -c 24C256", 1,
                "there is no /dev/i2c-7; the buses here are i2c-1 (21a0000.i2c)"},
        Refusal{"NoAccess", [](FakeI2cDev& k) { k.buses[1].accessible = false; },
                "--bus 1 erase -c 24C256", 1,
                "no permission to open /dev/i2c-1: it belongs to the group i2c"},
        Refusal{"SmbusOnly", [](FakeI2cDev& k) { k.buses[1].functions = 0x1fff8008; },
                "--bus 1 scan", 1, "but not plain I2C transfers"},
        Refusal{"ClaimedErase", [](FakeI2cDev& k) { k.buses[1].claimed = {0x50}; },
                "--bus 1 erase -c 24C256", 1,
                "50H on /dev/i2c-1 (21a0000.i2c) is in use by a "
                "kernel driver"},
        Refusal{"ClaimedSet", [](FakeI2cDev& k) { k.buses[1].claimed = {0x50}; },
                "--bus 1 set -a 2 50 10 A5", 1, "is in use by a kernel driver"},
        Refusal{"ClaimedTransfer", [](FakeI2cDev& k) { k.buses[1].claimed = {0x50}; },
                "--bus 1 transfer -w A0001055", 1, "is in use by a kernel driver"},
        Refusal{"NoChipImx", [](FakeI2cDev& k) { k.buses[1].devices.clear(); },
                "--bus 1 erase -c 24C256 --force", 1,
                "nothing acknowledges the device address 50H"},
        Refusal{"NoChipAspeed",
                [](FakeI2cDev& k) {
                    k.buses[1].devices.clear();
                    // Where a device is missing, the bus reports ENXIO, and the message names that
                    // error.
                    k.buses[1].nakError = ENXIO;
                },
                "--bus 1 transfer -w A0001055", 1, "no acknowledge (ENXIO)"},
        Refusal{"RefusedByte",
                [](FakeI2cDev& k) {
                    auto& chip =
                        static_cast<i2cdev::testing::FakeEeprom&>(*k.buses[1].devices[0x50]);
                    chip.refuseDataByte = 0;
                },
                "--bus 1 erase -c 24C256", 1, "a data byte was refused (NAK)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinuxBus, TransferMakesI2ctransfersMessagesAsGiven) {
    // r4 has no address and takes 50H from the message before, reading 0x10 to 0x13. All four
    // messages must reach the kernel as one transfer.
    Outcome r = run(kernel_, "--bus 1 transfer w2@50 00 10 r4 w2@50 01 00 r2@50");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(kernel_.transfers.size(), 1u);
    EXPECT_EQ(kernel_.transfers[0].size(), 4u);
    const auto& m = chip_->memory;
    const auto hex = [](uint8_t b) {
        char text[3];
        std::snprintf(text, sizeof text, "%02X", b);
        return std::string(text);
    };
    EXPECT_EQ(r.out, hex(m[0x10]) + " " + hex(m[0x11]) + " " + hex(m[0x12]) + " " + hex(m[0x13]) +
                         "\n" + hex(m[0x100]) + " " + hex(m[0x101]) + "\n");
    // 43 messages are one too many. The refusal is status 2, and the transfer count staying 1
    // shows nothing reached the kernel.
    std::string many = "--bus 1 transfer";
    for (int i = 0; i < 43; ++i)
        many += " r1@50";
    r = run(kernel_, many);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("43 messages; i2c-dev takes at most 42"), std::string::npos) << r.err;
    EXPECT_EQ(kernel_.transfers.size(), 1u);
}

TEST_F(LinuxBus, ForceUsesAnAddressADriverHolds) {
    // 50H is held by a driver. --force still lets set write there.
    kernel_.buses[1].claimed = {0x50};
    const Outcome r = run(kernel_, "--bus 1 set --force -a 2 50 10 A5");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(chip_->memory[0x10], 0xA5);
}

TEST_F(LinuxBus, ScanShowsUUAndJsonListsThemApart) {
    kernel_.buses[1].claimed = {0x51};
    // 51H is claimed yet answers as the same chip. The grid shows UU there, and the JSON splits
    // the list into addresses [80] (50H) and claimed [81] (51H).
    kernel_.buses[1].devices[0x51] = kernel_.buses[1].devices[0x50];
    Outcome r = run(kernel_, "--bus 1 scan 50 57");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("50: 50 UU -- -- -- -- -- --"), std::string::npos) << r.out;
    r = run(kernel_, "--bus 1 --json scan 50 57");
    EXPECT_NE(r.out.find("\"addresses\":[80],\"claimed\":[81]"), std::string::npos) << r.out;
}

TEST_F(LinuxBus, WholeChipWorkAndDetection) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("parvex-bus-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // 32768 bytes, the whole 24C256.
    std::vector<uint8_t> image(32768);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7 + i / 251 + i / 4093);
    std::ofstream(dir / "image.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<long>(image.size()));

    Outcome r = run(kernel_, "--bus 1 -q write -c 24C256 " + (dir / "image.bin").string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(chip_->memory, image);
    r = run(kernel_, "--bus 1 --json detect");
    EXPECT_NE(r.out.find("\"type\":\"24C256\""), std::string::npos) << r.out;
    r = run(kernel_, "--bus 1 verify -c 24C256 " + (dir / "image.bin").string());
    EXPECT_EQ(r.status, 0) << r.err;
    // Flipping one byte and writing --changed-only must add exactly one page write.
    image[0x4000] ^= 1;
    std::ofstream(dir / "image.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<long>(image.size()));
    const int pagesBefore = chip_->pageWrites;
    r = run(kernel_, "--bus 1 -q write -c 24C256 --changed-only " + (dir / "image.bin").string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(chip_->pageWrites, pagesBefore + 1);
    // After the erase, blank must pass on the whole chip.
    r = run(kernel_, "--bus 1 -q erase -c 24C256");
    EXPECT_EQ(r.status, 0) << r.err;
    r = run(kernel_, "--bus 1 blank -c 24C256");
    EXPECT_EQ(r.status, 0) << r.err;
    std::filesystem::remove_all(dir);
}

// The adapter's library cannot load, so the adapter list is empty and the loader's text is
// reported on stderr. The Linux buses are still listed, and bus 3's functions make its kind smbus.
TEST(Buses, ListsAdaptersAndLinuxBusesAsI2cdetectDoes) {
    FakeI2cDev kernel;
    kernel.buses[0].name = "21a0000.i2c";
    kernel.buses[3].name = "SMBus I801 adapter at efa0";
    kernel.buses[3].functions = 0x1fff8008;
    const ParseResult parsed = parseCommandLine({"buses"});
    ASSERT_TRUE(parsed.request);
    std::ostringstream out, err;
    Console console = consoleOf(out, err);
    i2cdev::LinuxI2cAdapter noLibrary(0, false, kernel); // stands in: the library fails to load
    const auto json = runBuses(
        *parsed.request, noLibrary, [] { return std::string("no file"); }, console, kernel);
    EXPECT_EQ(out.str(), "i2c-0\ti2c       \t21a0000.i2c                     \t--bus 0\n"
                         "i2c-3\tsmbus     \tSMBus I801 adapter at efa0      \t--bus 3\n");
    EXPECT_NE(err.str().find("no adapters: cannot load libCorvaneX.so: no file"),
              std::string::npos);
    EXPECT_EQ(json["buses"][1]["kind"], "smbus");
    EXPECT_EQ(json["adapters"].size(), 0u);
}

} // namespace
} // namespace parvex::cli
