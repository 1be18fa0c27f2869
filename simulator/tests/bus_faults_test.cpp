// SPDX-License-Identifier: MIT
// The chip's write cycle, its write-protect pin and the faults aimed at the bus, on a
// bus with no files behind it: what is acknowledged, what is written, how long the
// master waits.
#include "ChipTypes.h"
#include "CorvaneX.h"
#include "EepromChip.h"
#include "I2cBus.h"
#include "I2cMaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace corvanex::sim::testing {
namespace {

using namespace std::chrono_literals;

// One chip on a bus clocked at clockHz; every transfer advances the bus's elapsed time, against
// which busyUntil is compared.
struct TimedBench {
    TimedBench(int type, uint32_t clockHz, std::chrono::nanoseconds writeCycle)
        : chip(type), bus(clockHz) {
        chip.setWriteCycleTime(writeCycle);
        bus.attach(chip);
    }
    // Sends only the device address with the write bit (50H becomes A0H) and reports whether the
    // chip acknowledged it.
    bool acknowledges(uint8_t device7) {
        bus.start();
        const bool ack = bus.write(static_cast<uint8_t>(device7 << 1));
        bus.stop();
        return ack;
    }
    EepromChip chip;
    I2cBus bus;
};

TEST(WriteCycle, ABusyChipRefusesItsAddressUntilTheCycleEnds) {
    TimedBench bench(CORVANE_24C02, 100000, 5ms);
    // A0H is device 50H writing, 10H the cell, 55H the value.
    const uint8_t write[3] = {0xA0, 0x10, 0x55};
    ASSERT_TRUE(i2c::stream(bench.bus, 3, write, 0, nullptr)); // no wait after a raw write
    EXPECT_GT(bench.chip.busyUntil(), bench.bus.elapsed());
    EXPECT_FALSE(bench.acknowledges(0x50)) << "busy right after the stop";
    uint8_t value = 0;
    EXPECT_FALSE(i2c::readByte(bench.bus, 0x50, 0x10, value));
    int tries = 0;
    // Each refused poll uses bus time; more than 10 tries shows the wait was real, and the cap of
    // 1000 keeps a chip that never frees up from looping forever.
    while (!bench.acknowledges(0x50) && tries < 1000)
        ++tries;
    EXPECT_GE(bench.bus.elapsed(), bench.chip.busyUntil());
    EXPECT_GT(tries, 10);
    ASSERT_TRUE(i2c::readByte(bench.bus, 0x50, 0x10, value));
    EXPECT_EQ(value, 0x55);
}

TEST(WriteCycle, WithoutAWriteCycleTimeTheChipIsNeverBusy) {
    // A zero cycle time sets no busy span, so the address is acknowledged right after the stop.
    TimedBench bench(CORVANE_24C02, 100000, 0ns);
    const uint8_t write[3] = {0xA0, 0x10, 0x55};
    ASSERT_TRUE(i2c::stream(bench.bus, 3, write, 0, nullptr));
    EXPECT_TRUE(bench.acknowledges(0x50));
}

TEST(WriteCycle, ABlockWritePollsBeforeEachPageAndAfterTheLast) {
    TimedBench bench(CORVANE_24C02, 400000, 5ms);
    std::vector<uint8_t> data(20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(0x30 + i);
    // 4..23: pages at 0, 8, 16, 24 are touched: 3 pages, 3 write cycles.
    ASSERT_TRUE(i2c::writeEeprom(bench.bus, chipType(CORVANE_24C02), 4, 20, data.data()));
    // Three 8-byte pages (cells 4..7, 8..15, 16..23) each take a 5 ms cycle: at least 15 ms in
    // all.
    EXPECT_GE(bench.bus.elapsed(), 15ms);
    // The writer also polled after the last page, so the chip is no longer busy.
    EXPECT_LE(bench.chip.busyUntil(), bench.bus.elapsed()) << "done when the call returns";
    EXPECT_TRUE(bench.acknowledges(0x50));
    EXPECT_EQ(
        std::vector<uint8_t>(bench.chip.memory().begin() + 4, bench.chip.memory().begin() + 24),
        data);
}

TEST(WriteCycle, APollGivesUpAtItsLimit) {
    // A 50 ms cycle against a 10 ms poll limit: the first page (cells 0..7) is written with zeros,
    // and the poll for the second gives up long before the cycle ends.
    TimedBench bench(CORVANE_24C02, 400000, 50ms);
    const uint8_t data[10] = {};
    EXPECT_FALSE(i2c::writeEeprom(bench.bus, chipType(CORVANE_24C02), 0, 10, data, 10ms));
    EXPECT_LT(bench.bus.elapsed(), 20ms);
    EXPECT_EQ(bench.chip.memory()[0], 0x00) << "the first page was written";
    EXPECT_EQ(bench.chip.memory()[8], 0xFF) << "the second never was";
}

// ---- write protect ----

struct WriteRoute {
    const char* name;
    std::function<bool(I2cBus&)> write;
};

// Three ways of writing cell 2; each puts a value other than the erased FFH there.
const WriteRoute writeRoutes[] = {
    {"Block",
     [](I2cBus& bus) {
         const uint8_t data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
         return i2c::writeEeprom(bus, chipType(CORVANE_24C02), 2, 12, data);
     }},
    {"Byte", [](I2cBus& bus) { return i2c::writeByte(bus, 0x50, 2, 0x42); }},
    {"Stream",
     [](I2cBus& bus) {
         const uint8_t write[4] = {0xA0, 0x02, 0x42, 0x43};
         return i2c::stream(bus, 4, write, 0, nullptr);
     }},
};

class WriteProtect : public ::testing::TestWithParam<WriteRoute> {};

// A protected chip acknowledges every byte but stays erased, unmodified and idle; once protection
// is off, the same route changes cell 2.
TEST_P(WriteProtect, TheChipAcknowledgesButKeepsItsContentsAndIsNotBusy) {
    TimedBench bench(CORVANE_24C02, 100000, 5ms);
    bench.chip.setWriteProtect(true);
    EXPECT_TRUE(GetParam().write(bench.bus)) << "every byte acknowledged";
    EXPECT_EQ(bench.chip.memory(), std::vector<uint8_t>(256, 0xFF));
    EXPECT_FALSE(bench.chip.modified());
    EXPECT_TRUE(bench.acknowledges(0x50)) << "no write cycle began";

    bench.chip.setWriteProtect(false);
    EXPECT_TRUE(GetParam().write(bench.bus));
    EXPECT_NE(bench.chip.memory()[2], 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Routes, WriteProtect, ::testing::ValuesIn(writeRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- aimed faults ----

struct FaultRow {
    // faults: the address to refuse and the count of the byte to refuse; nakByteAfter is 0 where
    // the byte fault fired or none was set, and cells0to3 is FFH wherever nothing was written.
    const char* name;
    BusFaults faults;
    std::function<bool(I2cBus&)> transfer;
    bool ok;
    uint32_t nakByteAfter; // the fault still pending after the transfer
    std::vector<uint8_t> cells0to3;
};

// Byte 4 of a 3-byte block write at 0 is its second data byte, so only 11H reaches cell 0; in the
// read rows, fault 3 is never reached and stays pending, while fault 2 refuses the cell address.
const FaultRow faultRows[] = {
    {"AddressOfTheChipReadByte",
     {0x50, 0},
     [](I2cBus& bus) {
         uint8_t v;
         return i2c::readByte(bus, 0x50, 0, v);
     },
     false,
     0,
     {0xFF, 0xFF, 0xFF, 0xFF}},
    {"AddressOfTheChipBlockWrite",
     {0x50, 0},
     [](I2cBus& bus) {
         const uint8_t data[2] = {0x11, 0x22};
         return i2c::writeEeprom(bus, chipType(CORVANE_24C02), 0, 2, data);
     },
     false,
     0,
     {0xFF, 0xFF, 0xFF, 0xFF}},
    {"AnotherAddress",
     {0x51, 0},
     [](I2cBus& bus) { return i2c::writeByte(bus, 0x50, 1, 0x11); },
     true,
     0,
     {0xFF, 0x11, 0xFF, 0xFF}},
    {"ByteOneIsTheDeviceAddress",
     {std::nullopt, 1},
     [](I2cBus& bus) { return i2c::writeByte(bus, 0x50, 1, 0x11); },
     false,
     0,
     {0xFF, 0xFF, 0xFF, 0xFF}},
    {"ByteFourIsTheSecondDataByte",
     {std::nullopt, 4},
     [](I2cBus& bus) {
         const uint8_t data[3] = {0x11, 0x22, 0x33};
         return i2c::writeEeprom(bus, chipType(CORVANE_24C02), 0, 3, data);
     },
     false,
     0,
     {0x11, 0xFF, 0xFF, 0xFF}},
    {"AReadsShortWritePartLeavesItPending",
     {std::nullopt, 3},
     [](I2cBus& bus) {
         uint8_t v;
         return i2c::readByte(bus, 0x50, 0, v);
     },
     true,
     3,
     {0xFF, 0xFF, 0xFF, 0xFF}},
    {"TheCellAddressOfARead",
     {std::nullopt, 2},
     [](I2cBus& bus) {
         uint8_t v;
         return i2c::readByte(bus, 0x50, 0, v);
     },
     false,
     0,
     {0xFF, 0xFF, 0xFF, 0xFF}},
};

class AimedFaults : public ::testing::TestWithParam<FaultRow> {};

TEST_P(AimedFaults, RefuseWhatTheyAimAtAndNothingElse) {
    const FaultRow& row = GetParam();
    EepromChip chip(CORVANE_24C02);
    I2cBus bus;
    bus.attach(chip);
    // A copy, so the row keeps its values for the comparisons below; the bus holds it by pointer
    // and updates it as faults fire.
    BusFaults faults = row.faults;
    bus.setFaults(&faults);
    EXPECT_EQ(row.transfer(bus), row.ok);
    EXPECT_EQ(faults.nakByte, row.nakByteAfter);
    EXPECT_EQ(faults.nakAddress, row.faults.nakAddress) << "an address fault stays";
    EXPECT_EQ(std::vector<uint8_t>(chip.memory().begin(), chip.memory().begin() + 4),
              row.cells0to3);
}

INSTANTIATE_TEST_SUITE_P(Rows, AimedFaults, ::testing::ValuesIn(faultRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AimedFaults, ARefusedFirstPollIsTriedAgainOnAClockedBus) {
    TimedBench bench(CORVANE_24C02, 100000, 0ns);
    BusFaults faults{std::nullopt, 1};
    bench.bus.setFaults(&faults);
    // A byte write does not retry its refused address byte, and the fault is used up by that one
    // refusal.
    ASSERT_TRUE(i2c::writeByte(bench.bus, 0x50, 0, 0x77) == false);
    EXPECT_EQ(faults.nakByte, 0u);
    faults.nakByte = 1;
    const uint8_t data[1] = {0x77};
    // With the fault set again, the block write's poll is refused once, then acknowledged, and the
    // byte lands; the zero cycle time means only the fault refuses it.
    EXPECT_TRUE(i2c::writeEeprom(bench.bus, chipType(CORVANE_24C02), 0, 1, data))
        << "the block write polls for the acknowledge";
    EXPECT_EQ(bench.chip.memory()[0], 0x77);
}

} // namespace
} // namespace corvanex::sim::testing
