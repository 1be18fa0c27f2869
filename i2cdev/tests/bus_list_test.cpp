// SPDX-License-Identifier: MIT
// The bus argument, the list of buses as i2cdetect -l gives it, and the functions in words.
#include "BusList.h"
#include "FakeI2cDev.h"

#include <gtest/gtest.h>

namespace parvex::i2cdev {
namespace {

struct ArgumentCase {
    const char* text;
    std::optional<int> bus;
};

class BusArgument : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(BusArgument, IsANumberOrTheDeviceFile) {
    // The expected value is printed on failure so the failing text is named.
    EXPECT_EQ(parseBusArgument(GetParam().text), GetParam().bus) << GetParam().text;
}

// Accepted forms are plain decimal digits, leading zeros allowed ("010" is 10), or /dev/i2c-
// followed by digits, up to 1048575 (0xFFFFF). Signs, hex, spaces, other paths and overflowing
// numbers are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, BusArgument,
    ::testing::Values(ArgumentCase{"0", 0}, ArgumentCase{"1", 1}, ArgumentCase{"010", 10},
                      ArgumentCase{"/dev/i2c-3", 3}, ArgumentCase{"/dev/i2c-12", 12},
                      ArgumentCase{"1048575", 0xFFFFF}, ArgumentCase{"1048576", std::nullopt},
                      ArgumentCase{"", std::nullopt}, ArgumentCase{"-1", std::nullopt},
                      ArgumentCase{"0x1", std::nullopt}, ArgumentCase{"1 ", std::nullopt},
                      ArgumentCase{"i2c-1", std::nullopt}, ArgumentCase{"/dev/i2c-", std::nullopt},
                      ArgumentCase{"/dev/i2c-1/x", std::nullopt},
                      ArgumentCase{"/dev/sda", std::nullopt},
                      ArgumentCase{"99999999999", std::nullopt}));

// The buses are added as 3, 0, 10 and the fake lists them reversed, yet the result comes back in
// number order. Bus 0's functions lack I2C, so it is "smbus". Bus 10 cannot be opened, so its kind
// is unknown. openFiles 0 shows every opened descriptor was closed.
TEST(BusList, NamesEveryBusByNumberWithItsKind) {
    testing::FakeI2cDev kernel;
    kernel.buses[3].name = "1e78a100.i2c-bus";
    kernel.buses[0].name = "SMBus I801 adapter at efa0";
    kernel.buses[0].functions = 0x1fff8008; // a PC's SMBus: no I2C_FUNC_I2C
    kernel.buses[10].name = "21a0000.i2c";
    kernel.buses[10].accessible = false;
    const auto buses = listBuses(kernel);
    ASSERT_EQ(buses.size(), 3u);
    EXPECT_EQ(buses[0].number, 0);
    EXPECT_EQ(buses[0].kind, "smbus");
    EXPECT_EQ(buses[1].number, 3);
    EXPECT_EQ(buses[1].name, "1e78a100.i2c-bus");
    EXPECT_EQ(buses[1].kind, "i2c");
    EXPECT_EQ(buses[2].number, 10);
    EXPECT_EQ(buses[2].kind, "unknown"); // cannot be opened
    EXPECT_EQ(kernel.openFiles, 0);
    EXPECT_EQ(describeBuses(buses),
              "i2c-0 (SMBus I801 adapter at efa0), i2c-3 (1e78a100.i2c-bus) and i2c-10 "
              "(21a0000.i2c)");
}

// Without a device file the bus is still found through /sys/bus/i2c/devices. The claimed device's
// entry beside it is not taken for a bus.
TEST(BusList, FindsBusesWithoutDeviceFiles) {
    testing::FakeI2cDev kernel;
    kernel.buses[1].deviceFile = false; // i2c-dev not loaded
    kernel.buses[1].claimed = {0x50};
    const auto buses = listBuses(kernel);
    ASSERT_EQ(buses.size(), 1u);
    EXPECT_FALSE(buses[0].deviceFile);
    EXPECT_EQ(buses[0].name, "21a0000.i2c");
    EXPECT_EQ(buses[0].kind, "unknown");
}

// Zero yields "nothing". The two masks differ in more bits than I2C's, yet only "I2C" differs in
// words.
TEST(BusList, FunctionsInWords) {
    EXPECT_EQ(describeFunctions(0x0fff0009), "I2C, quick, byte, byte data, word data, block data, "
                                             "I2C block, PEC");
    EXPECT_EQ(describeFunctions(0x1fff8008), "quick, byte, byte data, word data, block data, "
                                             "I2C block, PEC");
    EXPECT_EQ(describeFunctions(0), "nothing");
}

} // namespace
} // namespace parvex::i2cdev
