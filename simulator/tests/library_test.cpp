// SPDX-License-Identifier: MIT
// The library's operations as a program calls them: the chip types, the routes to the
// same cell, the wrong type, the connection rules, the evaluation board and the fault
// injections.
#include "ChipTable.h"
#include "TestSupport.h"

#include "CorvaneX.h"
#include "SimControl.h"
#include "WireTrace.h"

#include <atomic>
#include <functional>
#include <thread>

namespace corvanex::sim::testing {
namespace {

// Fixture whose tests all begin with device 0 already open through the library; the ASSERT in
// SetUp stops a test whose open fails.
class LibraryTest : public StateDirTest {
protected:
    void SetUp() override {
        StateDirTest::SetUp();
        ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    }
};

// ---- chip types through the library ----

class LibraryChipTypes : public LibraryTest, public ::testing::WithParamInterface<ChipRow> {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // The chip type is set after the base class has opened the device, so each test runs on
        // the row's chip.
        control().setChipType(GetParam().type);
    }
};

TEST_P(LibraryChipTypes, WriteAcrossAPageBoundaryThenReadBack) {
    const ChipRow& row = GetParam();
    EXPECT_EQ(control().status().chipCapacity, row.capacity);
    // Starts two cells before the end of page 4. With a page size of 8, start is 38 and the 12
    // bytes fill cells 38 to 49, crossing the page boundaries at 40 and 48.
    const uint32_t start = row.pageSize * 5 - 2;
    const auto data = pattern(row.pageSize + 4, row.type);
    ASSERT_NE(
        Corvane_WriteEEPROM(0, row.type, start, static_cast<uint32_t>(data.size()), data.data()),
        0);

    const auto chip = control().readChip();
    ASSERT_EQ(chip.size(), row.capacity);
    EXPECT_EQ(std::vector<uint8_t>(chip.begin() + start, chip.begin() + start + data.size()), data);
    // The neighbours on both sides still read 0xFF, so the write did not spill past its range.
    EXPECT_EQ(chip[start - 1], 0xFF);
    EXPECT_EQ(chip[start + data.size()], 0xFF);

    std::vector<uint8_t> back(data.size());
    ASSERT_NE(
        Corvane_ReadEEPROM(0, row.type, start, static_cast<uint32_t>(back.size()), back.data()), 0);
    EXPECT_EQ(back, data);
}

TEST_P(LibraryChipTypes, ReadRollsOverAtTheEndAndAWritePastItIsRefused) {
    const ChipRow& row = GetParam();
    const uint8_t ends[2] = {0xE1, 0xE2};
    ASSERT_NE(Corvane_WriteEEPROM(0, row.type, 0, 1, ends), 0);
    ASSERT_NE(Corvane_WriteEEPROM(0, row.type, row.capacity - 1, 1, ends + 1), 0);
    EXPECT_EQ(control().readChip()[row.capacity - 1], 0xE2);
    uint8_t back[3] = {};
    // Reading 3 bytes from the last cell rolls over to cell 0: it gives the last cell, cell 0,
    // then the untouched cell 1.
    ASSERT_NE(Corvane_ReadEEPROM(0, row.type, row.capacity - 1, 3, back), 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), (std::vector<uint8_t>{0xE2, 0xE1, 0xFF}));

    const auto before = control().readChip();
    // A 2-byte write starting at the last cell would pass the end, so it must fail, and the
    // unchanged chip shows that none of it landed.
    EXPECT_EQ(Corvane_WriteEEPROM(0, row.type, row.capacity - 1, 2, ends), 0);
    EXPECT_EQ(Corvane_ReadEEPROM(0, row.type, row.capacity, 1, back), 0);
    EXPECT_EQ(control().readChip(), before);
}

TEST_P(LibraryChipTypes, AnswersAtItsBlockAddressesOnly) {
    const ChipRow& row = GetParam();
    for (int k = 0; k < 8; ++k) {
        uint8_t value = 0;
        // Checks all eight addresses from 0x50 to 0x57. Only the first 2^blockBits may answer;
        // with one block bit, that is 0x50 and 0x51.
        EXPECT_EQ(Corvane_ReadI2C(0, static_cast<uint8_t>(0x50 + k), 0, &value) != 0,
                  k < (1 << row.blockBits))
            << "device address " << std::hex << 0x50 + k;
    }
}

TEST_P(LibraryChipTypes, StreamBeyondThePageWrapsWithinIt) {
    const ChipRow& row = GetParam();
    // One cell past the start of page 2, so a full page of data must wrap once. With a page size
    // of 8, cell is 17: bytes 0x40 to 0x46 fill cells 17 to 23 and 0x47 wraps to cell 16.
    const uint32_t cell = row.pageSize * 2 + 1;
    // 0xA0 is device address 0x50 shifted left with the write bit clear; a raw frame carries it as
    // its first byte.
    std::vector<uint8_t> write{0xA0};
    // Two-byte types take the high byte of the cell address first; one-byte types get only the low
    // byte.
    if (row.addressBytes == 2)
        write.push_back(static_cast<uint8_t>(cell >> 8));
    write.push_back(static_cast<uint8_t>(cell));
    for (uint32_t i = 0; i < row.pageSize; ++i)
        write.push_back(static_cast<uint8_t>(0x40 + i));
    ASSERT_NE(Corvane_StreamI2C(0, static_cast<uint32_t>(write.size()), write.data(), 0, nullptr),
              0);
    const auto chip = control().readChip();
    EXPECT_EQ(chip[cell], 0x40);
    EXPECT_EQ(chip[row.pageSize * 3 - 1], static_cast<uint8_t>(0x40 + row.pageSize - 2));
    EXPECT_EQ(chip[row.pageSize * 2], static_cast<uint8_t>(0x40 + row.pageSize - 1))
        << "the last byte wrapped to the start of the page";
    // The first cell of the next page stays erased, so the stream never left its page.
    EXPECT_EQ(chip[row.pageSize * 3], 0xFF);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, LibraryChipTypes, ::testing::ValuesIn(chipRows), chipRowName);

// ---- one cell, every route ----

struct Route {
    const char* name;
    // Each function returns true when the library call reports success.
    std::function<bool(uint8_t cell, uint8_t value)> write;
    std::function<bool(uint8_t cell, uint8_t& value)> read;
};

// Three ways to reach one cell of the default 24C02 at device 0x50: the single-byte I2C calls, raw
// stream frames, and the block EEPROM calls.
const Route routes[] = {
    {"I2C", [](uint8_t cell, uint8_t value) { return Corvane_WriteI2C(0, 0x50, cell, value) != 0; },
     [](uint8_t cell, uint8_t& value) { return Corvane_ReadI2C(0, 0x50, cell, &value) != 0; }},
    {"Stream",
     [](uint8_t cell, uint8_t value) {
         const uint8_t w[3] = {0xA0, cell, value};
         return Corvane_StreamI2C(0, 3, w, 0, nullptr) != 0;
     },
     [](uint8_t cell, uint8_t& value) {
         // The read frame sends only the device and cell bytes, then asks the stream call for 1
         // byte back.
         const uint8_t w[2] = {0xA0, cell};
         return Corvane_StreamI2C(0, 2, w, 1, &value) != 0;
     }},
    {"EEPROM",
     [](uint8_t cell, uint8_t value) {
         return Corvane_WriteEEPROM(0, CORVANE_24C02, cell, 1, &value) != 0;
     },
     [](uint8_t cell, uint8_t& value) {
         return Corvane_ReadEEPROM(0, CORVANE_24C02, cell, 1, &value) != 0;
     }},
};

void PrintTo(const Route& route, std::ostream* out) {
    *out << route.name;
}

// Combine pairs every route with every route, itself included, which gives nine cases.
class SameCell : public LibraryTest,
                 public ::testing::WithParamInterface<std::tuple<Route, Route>> {};

TEST_P(SameCell, ByteWrittenOneWayReadsBackAnother) {
    const auto& [writer, reader] = GetParam();
    ASSERT_TRUE(writer.write(0x33, 0x5A));
    uint8_t value = 0;
    ASSERT_TRUE(reader.read(0x33, value));
    EXPECT_EQ(value, 0x5A);
    // The neighbouring cell still reads 0xFF, so the write touched one cell only.
    ASSERT_TRUE(reader.read(0x34, value));
    EXPECT_EQ(value, 0xFF);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, SameCell, ::testing::Combine(::testing::ValuesIn(routes), ::testing::ValuesIn(routes)),
    [](const auto& info) {
        // Names such as StreamToEEPROM give the writer first, then the reader.
        return std::string(std::get<0>(info.param).name) + "To" + std::get<1>(info.param).name;
    });

// ---- a request for another type than the one fitted ----

TEST_F(LibraryTest, TwoByteFramingOnA24C02WritesTheLowAddressByteAsData) {
    const uint8_t data[2] = {0xAA, 0xBB};
    // The 24C32 framing sends two address bytes, 0x00 then 0x10. The fitted 24C02 takes 0x00 as
    // its cell address and 0x10 as the first data byte, so cells 0 to 2 get 0x10, 0xAA and 0xBB,
    // and cell 0x10 is untouched.
    ASSERT_NE(Corvane_WriteEEPROM(0, CORVANE_24C32, 0x0010, 2, data), 0);
    const auto chip = control().readChip();
    EXPECT_EQ(chip[0], 0x10);
    EXPECT_EQ(chip[1], 0xAA);
    EXPECT_EQ(chip[2], 0xBB);
    EXPECT_EQ(chip[0x10], 0xFF);
}

TEST_F(LibraryTest, BlockAddressOnA24C02FailsAndWritesNothing) {
    const uint8_t data[1] = {0x12};
    // For a 24C16, address 0x200 needs block bits in the device address. The next check shows that
    // 0x52 does not answer on the 24C02, so the call fails and the chip stays fully erased.
    EXPECT_EQ(Corvane_WriteEEPROM(0, CORVANE_24C16, 0x200, 1, data), 0);
    uint8_t value = 0;
    EXPECT_EQ(Corvane_ReadI2C(0, 0x52, 0x00, &value), 0);
    EXPECT_EQ(control().readChip(), std::vector<uint8_t>(256, 0xFF));
}

TEST_F(LibraryTest, UnknownTypeNumberFails) {
    uint8_t value = 0;
    // Neither number is a type the library accepts, for a read or a write.
    EXPECT_EQ(Corvane_ReadEEPROM(0, 13, 0, 1, &value), 0);
    EXPECT_EQ(Corvane_WriteEEPROM(0, 0xFFFFFFFF, 0, 1, &value), 0);
}

// ---- open, close and the plug ----

struct Transfer {
    const char* name;
    // Returns the library's own result, so 0 means the call failed.
    std::function<CorvaneBool(uint32_t devIndex)> call;
};

// Scratch space shared by every transfer; 16 bytes covers the at most 4 that any call moves.
uint8_t scratch[16];
// Set to 4 before each parallel call, because a call rewrites it, for example to 0 when it fails.
uint32_t scratchLength;

// One entry per transfer call. PARALLEL stringizes the operation's name and pastes Corvane_ onto
// it, and its comma expression resets scratchLength before each call.
const Transfer transfers[] = {
    {"ReadI2C", [](uint32_t d) { return Corvane_ReadI2C(d, 0x50, 0, scratch); }},
    {"WriteI2C", [](uint32_t d) { return Corvane_WriteI2C(d, 0x50, 0, 1); }},
    {"StreamI2C",
     [](uint32_t d) {
         const uint8_t w[2] = {0xA0, 0};
         return Corvane_StreamI2C(d, 2, w, 2, scratch);
     }},
    {"ReadEEPROM", [](uint32_t d) { return Corvane_ReadEEPROM(d, 1, 0, 4, scratch); }},
    {"WriteEEPROM", [](uint32_t d) { return Corvane_WriteEEPROM(d, 1, 0, 4, scratch); }},
#define PARALLEL(op)                                                                               \
    {                                                                                              \
#op,                                                                                       \
            [](uint32_t d) { return scratchLength = 4, Corvane_##op(d, scratch, &scratchLength); } \
    }
    PARALLEL(EppReadData),
    PARALLEL(EppWriteData),
    PARALLEL(EppReadAddr),
    PARALLEL(EppWriteAddr),
    PARALLEL(MemReadAddr0),
    PARALLEL(MemWriteAddr0),
    PARALLEL(MemReadAddr1),
    PARALLEL(MemWriteAddr1),
#undef PARALLEL
};

void PrintTo(const Transfer& transfer, std::ostream* out) {
    *out << transfer.name;
}

// Derives from StateDirTest, not LibraryTest, so device 0 starts unopened.
class Connection : public StateDirTest, public ::testing::WithParamInterface<Transfer> {};

TEST_P(Connection, FailsUnlessOpenAndStillPluggedIn) {
    const auto& call = GetParam().call;
    EXPECT_EQ(call(0), 0) << "never opened";
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    EXPECT_NE(call(0), 0);
    EXPECT_EQ(call(1), 0) << "there is no device 1";
    control().unplug();
    EXPECT_EQ(call(0), 0) << "pulled out";
    control().plug();
    // Plugging back in does not reopen the device; OpenDevice must be called again before
    // transfers work.
    EXPECT_EQ(call(0), 0) << "pulling out ended the connection";
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    EXPECT_NE(call(0), 0);
    Corvane_CloseDevice(0);
    EXPECT_EQ(call(0), 0) << "closed";
}

INSTANTIATE_TEST_SUITE_P(EveryTransfer, Connection, ::testing::ValuesIn(transfers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryTest, OnlyDeviceZeroOpensAndOnlyWhilePluggedIn) {
    // Only index 0 opens: 1 and the largest index both fail, and index 0 itself fails while
    // unplugged.
    EXPECT_EQ(Corvane_OpenDevice(1), CORVANE_INVALID_HANDLE);
    EXPECT_EQ(Corvane_OpenDevice(0xFFFFFFFF), CORVANE_INVALID_HANDLE);
    control().unplug();
    EXPECT_EQ(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    Corvane_CloseDevice(0);
    Corvane_CloseDevice(7); // closing always succeeds, whatever the index
    control().plug();
    EXPECT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
}

// ---- the evaluation board ----

TEST_F(LibraryTest, MemWritesLatchTheLastByteOnTheLedsAtEitherAddress) {
    const uint8_t first[3] = {0x01, 0x02, 0x7E};
    uint32_t length = 3;
    // The reported length is all 3 bytes, yet the LEDs keep only the last one written.
    ASSERT_NE(Corvane_MemWriteAddr0(0, first, &length), 0);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(control().status().leds, 0x7E);
    const uint8_t second[1] = {0x81};
    length = 1;
    ASSERT_NE(Corvane_MemWriteAddr1(0, second, &length), 0);
    EXPECT_EQ(control().status().leds, 0x81);
}

TEST_F(LibraryTest, MemReadsGiveTheSwitchesForEveryByte) {
    control().setSwitches(0xA5);
    uint8_t buffer[5] = {};
    uint32_t length = 5;
    // Every requested byte receives the current switch value, and the length reports all 5.
    ASSERT_NE(Corvane_MemReadAddr0(0, buffer, &length), 0);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 5), std::vector<uint8_t>(5, 0xA5));
    uint8_t one = 0;
    length = 1;
    ASSERT_NE(Corvane_MemReadAddr1(0, &one, &length), 0);
    EXPECT_EQ(one, 0xA5);
}

TEST_F(LibraryTest, EppDataGoesThroughTheRamAtTheAddressRegisterWhichWraps) {
    const uint8_t address[2] = {0x10, 0xFE};
    uint32_t length = 2;
    // Each address byte replaces the register, so after the block only 0xFE is left.
    ASSERT_NE(Corvane_EppWriteAddr(0, address, &length), 0);
    EXPECT_EQ(control().status().eppAddress, 0xFE) << "the last byte of the block stays";
    const uint8_t data[3] = {0x11, 0x22, 0x33};
    length = 3;
    // Each data byte goes to the RAM cell the register names and then moves the register on. From
    // 0xFE the three bytes land at 0xFE, 0xFF and 0x00, leaving the register at 0x01.
    ASSERT_NE(Corvane_EppWriteData(0, data, &length), 0);
    const auto ram = control().readEppRam();
    EXPECT_EQ(ram[0xFE], 0x11);
    EXPECT_EQ(ram[0xFF], 0x22);
    EXPECT_EQ(ram[0x00], 0x33);

    uint8_t reg[3] = {};
    length = 3;
    // Reading the address register returns 0x01 for every byte, so reads do not move it.
    ASSERT_NE(Corvane_EppReadAddr(0, reg, &length), 0);
    EXPECT_EQ(std::vector<uint8_t>(reg, reg + 3), std::vector<uint8_t>(3, 0x01));

    const uint8_t back[1] = {0xFE};
    length = 1;
    ASSERT_NE(Corvane_EppWriteAddr(0, back, &length), 0);
    uint8_t read[3] = {};
    length = 3;
    // After setting the register back to 0xFE, the read wraps the same way and returns the three
    // bytes in order.
    ASSERT_NE(Corvane_EppReadData(0, read, &length), 0);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 3), (std::vector<uint8_t>{0x11, 0x22, 0x33}));
}

TEST_F(LibraryTest, ParallelArgumentsAreChecked) {
    uint32_t length = 4;
    // A null buffer with a nonzero length fails and sets the length to 0.
    EXPECT_EQ(Corvane_MemReadAddr0(0, nullptr, &length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(Corvane_EppWriteData(0, nullptr, nullptr), 0);
    uint8_t byte = 0;
    EXPECT_EQ(Corvane_EppReadData(0, &byte, nullptr), 0);
    length = 0;
    // A zero length with a null buffer succeeds, because nothing has to move.
    EXPECT_NE(Corvane_EppWriteData(0, nullptr, &length), 0) << "nothing to move, nothing to fail";
    EXPECT_EQ(length, 0u);
    // Once the device is closed, the call fails and still writes 0 into the length.
    Corvane_CloseDevice(0);
    length = 1;
    EXPECT_EQ(Corvane_EppReadAddr(0, &byte, &length), 0);
    EXPECT_EQ(length, 0u) << "a failed transfer moved nothing";
}

TEST_F(LibraryTest, I2cNullBuffersFail) {
    EXPECT_EQ(Corvane_ReadI2C(0, 0x50, 0, nullptr), 0);
    EXPECT_EQ(Corvane_StreamI2C(0, 2, nullptr, 0, nullptr), 0);
    const uint8_t w[2] = {0xA0, 0};
    // Asking for 1 byte back into a null read buffer fails, even though the write part is valid.
    EXPECT_EQ(Corvane_StreamI2C(0, 2, w, 1, nullptr), 0);
    EXPECT_EQ(Corvane_ReadEEPROM(0, 1, 0, 1, nullptr), 0);
    EXPECT_EQ(Corvane_WriteEEPROM(0, 1, 0, 1, nullptr), 0);
    // A block write of length 0 accepts a null buffer.
    EXPECT_NE(Corvane_WriteEEPROM(0, 1, 0, 0, nullptr), 0) << "a length of 0 writes nothing";
}

// ---- fault injection ----

TEST_F(LibraryTest, NextTransfersFailThenTheyWorkAgain) {
    // The count is shared by every kind of transfer and drops by one per failed call. After the
    // I2C read and the memory write it is 1, and the block read uses up the last one.
    control().failNextTransfers(3);
    uint8_t byte = 0;
    uint32_t length = 1;
    EXPECT_EQ(Corvane_ReadI2C(0, 0x50, 0, &byte), 0);
    EXPECT_EQ(Corvane_MemWriteAddr0(0, &byte, &length), 0);
    // A failed parallel transfer reports 0 bytes moved.
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(control().status().failTransfers, 1u);
    EXPECT_EQ(Corvane_ReadEEPROM(0, 1, 0, 1, &byte), 0);
    EXPECT_EQ(control().status().failTransfers, 0u);
    EXPECT_NE(Corvane_ReadI2C(0, 0x50, 0, &byte), 0);
    length = 1;
    EXPECT_NE(Corvane_MemWriteAddr0(0, &byte, &length), 0);
}

TEST_F(LibraryTest, FailedTransferWritesNothing) {
    control().failNextTransfers(1);
    EXPECT_EQ(Corvane_WriteI2C(0, 0x50, 0x08, 0x99), 0);
    EXPECT_EQ(control().readChip()[0x08], 0xFF);
}

TEST_F(LibraryTest, ATransferThatCannotRunLeavesTheFaultPending) {
    control().failNextTransfers(1);
    // The transfer fails for the closed device before it counts as an injected failure, so the
    // count stays at 1.
    Corvane_CloseDevice(0);
    uint8_t byte = 0;
    EXPECT_EQ(Corvane_ReadI2C(0, 0x50, 0, &byte), 0);
    EXPECT_EQ(control().status().failTransfers, 1u);
}

TEST_F(LibraryTest, FaultSetByTheControlCommandReachesThisProcess) {
    // The fault is set by the separate control command, yet it still strikes the next transfer in
    // this process, exactly once.
    ASSERT_EQ(runControlCommand({"fail-transfers", "1"}).exitCode, 0);
    uint8_t byte = 0;
    EXPECT_EQ(Corvane_ReadI2C(0, 0x50, 0, &byte), 0);
    EXPECT_NE(Corvane_ReadI2C(0, 0x50, 0, &byte), 0);
}

TEST_F(LibraryTest, NextOpenFailsOnce) {
    control().failNextOpen();
    EXPECT_EQ(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    // The flag clears as the failed open uses it up.
    EXPECT_FALSE(control().status().failNextOpen);
    EXPECT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
}

TEST_F(LibraryTest, ShortCountMovesOnlyThatManyBytesOnce) {
    control().shortenNextCount(2);
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    uint32_t length = 5;
    ASSERT_NE(Corvane_EppWriteData(0, data, &length), 0);
    // The length reports the shortened 2, and only 2 bytes move: they reach RAM cells 0 and 1 and
    // advance the address register by 2.
    EXPECT_EQ(length, 2u);
    auto ram = control().readEppRam();
    EXPECT_EQ(ram[0], 1);
    EXPECT_EQ(ram[1], 2);
    EXPECT_EQ(ram[2], 0) << "only the reported count was transferred";
    EXPECT_EQ(control().status().eppAddress, 2);
    // The shortening applies to one call only; the next 5-byte write moves all 5.
    EXPECT_FALSE(control().status().shortCount.has_value());
    length = 5;
    ASSERT_NE(Corvane_EppWriteData(0, data, &length), 0);
    EXPECT_EQ(length, 5u);
}

TEST_F(LibraryTest, ShortCountOfAReadLeavesTheRestOfTheBuffer) {
    control().setSwitches(0x3C);
    control().shortenNextCount(1);
    uint8_t buffer[4] = {};
    uint32_t length = 4;
    ASSERT_NE(Corvane_MemReadAddr0(0, buffer, &length), 0);
    EXPECT_EQ(length, 1u);
    // Only the first byte receives the switch value; the other 3 keep the zeros they started with.
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), (std::vector<uint8_t>{0x3C, 0, 0, 0}));
}

// ---- several threads ----

TEST_F(LibraryTest, CallsFromSeveralThreadsAreTakenOneAtATime) {
    // Each of 4 threads runs 60 rounds of an EPP write and a 4-byte EEPROM read, mixing the
    // parallel and I2C paths.
    constexpr int threads = 4, writes = 60;
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < writes; ++i) {
                const uint8_t byte = 0x5A;
                uint32_t length = 1;
                uint8_t chip[4];
                if (!Corvane_EppWriteData(0, &byte, &length) ||
                    !Corvane_ReadEEPROM(0, CORVANE_24C02, 0, 4, chip))
                    ++failures;
            }
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(failures, 0);
    // The test expects the register to end at 240, that is 4 × 60 = 240 modulo 256, so a write
    // lost between threads would show as a smaller value.
    EXPECT_EQ(control().status().eppAddress, (threads * writes) % 256)
        << "every write moved the address register once";
}

// ---- wire timing ----

TEST_F(LibraryTest, WireTimingKeepsTheResults) {
    // At 400 kHz the 20 bytes must still round-trip unchanged, and the status must report the
    // clock that was set.
    control().setTiming(400000);
    const auto data = pattern(20, 3);
    ASSERT_NE(Corvane_WriteEEPROM(0, 1, 6, 20, data.data()), 0);
    std::vector<uint8_t> back(20);
    ASSERT_NE(Corvane_ReadEEPROM(0, 1, 6, 20, back.data()), 0);
    EXPECT_EQ(back, data);
    EXPECT_EQ(control().status().i2cClockHz, 400000u);
}

// ---- the chip between calls ----

std::vector<uint8_t> streamRead(uint32_t length) {
    const uint8_t address = 0xA1; // a current-address read
    std::vector<uint8_t> out(length);
    // No cell address is sent, so the chip's own counter decides where the read starts. EXPECT
    // rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(Corvane_StreamI2C(0, 1, &address, length, out.data()), 0);
    return out;
}

TEST_F(LibraryTest, TheAddressCounterIsKeptBetweenCalls) {
    std::vector<uint8_t> image(256);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i);
    control().writeChip(image);
    const uint8_t set[2] = {0xA0, 0x10};
    // An address-only write sets the counter to 0x10 and moves no data.
    ASSERT_NE(Corvane_StreamI2C(0, 2, set, 0, nullptr), 0);
    EXPECT_EQ(streamRead(4), (std::vector<uint8_t>{0x10, 0x11, 0x12, 0x13}));
    // The second read continues at 0x14 where the first stopped, so the counter survives between
    // calls.
    EXPECT_EQ(streamRead(2), (std::vector<uint8_t>{0x14, 0x15}));
    uint8_t value = 0;
    // A single-byte read of 0xFE leaves the counter at 0xFF, so the next 3 bytes are 0xFF, then
    // 0x00 and 0x01 after rolling over.
    ASSERT_NE(Corvane_ReadI2C(0, 0x50, 0xFE, &value), 0);
    EXPECT_EQ(streamRead(3), (std::vector<uint8_t>{0xFF, 0x00, 0x01})) << "rolls over";
}

TEST_F(LibraryTest, TheAddressCounterIsLostWithPowerOrAnotherChip) {
    std::vector<uint8_t> image(256);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(0x80 + i);
    control().writeChip(image);
    const uint8_t set[2] = {0xA0, 0x40};
    ASSERT_NE(Corvane_StreamI2C(0, 2, set, 0, nullptr), 0);
    control().unplug();
    control().plug();
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    // After power is restored the counter is back at 0, so the read returns cell 0's 0x80, not
    // cell 0x40's byte.
    EXPECT_EQ(streamRead(1), (std::vector<uint8_t>{0x80})) << "starts at 0 after power returns";

    control().setChipType(CORVANE_24C04);
    ASSERT_NE(Corvane_StreamI2C(0, 2, set, 0, nullptr), 0);
    // Selecting the same type again comes after the counter was set. The following read gives 0xFF
    // rather than the image byte, and the status still names the 24C04.
    control().setChipType(CORVANE_24C04);
    EXPECT_EQ(streamRead(1), (std::vector<uint8_t>{0xFF}));
    EXPECT_EQ(control().status().chipType, CORVANE_24C04);
}

TEST_F(LibraryTest, WriteProtectAcknowledgesButKeepsTheChip) {
    control().writeChip(pattern(256, 8));
    control().setWriteProtect(true);
    const auto data = pattern(20, 9);
    // While write protect is on, both writes still report success, yet the chip keeps its earlier
    // bytes.
    EXPECT_NE(Corvane_WriteEEPROM(0, CORVANE_24C02, 3, 20, data.data()), 0);
    EXPECT_NE(Corvane_WriteI2C(0, 0x50, 0, 0x00), 0);
    EXPECT_EQ(control().readChip(), pattern(256, 8));
    control().setWriteProtect(false);
    EXPECT_NE(Corvane_WriteEEPROM(0, CORVANE_24C02, 3, 20, data.data()), 0);
    EXPECT_EQ(control().readChip()[3], data[0]);
}

TEST_F(LibraryTest, AnAddressThatNaksFailsEveryTransferToItUntilCleared) {
    control().setNakAddress(0x50);
    uint8_t value = 0;
    // Every transfer to 0x50 fails, block reads included, and it keeps failing until clearFaults
    // runs.
    EXPECT_EQ(Corvane_ReadI2C(0, 0x50, 0, &value), 0);
    uint8_t block[4];
    EXPECT_EQ(Corvane_ReadEEPROM(0, CORVANE_24C02, 0, 4, block), 0);
    EXPECT_EQ(Corvane_ReadEEPROM(0, CORVANE_24C02, 0, 4, block), 0) << "it stays";
    control().clearFaults();
    EXPECT_NE(Corvane_ReadEEPROM(0, CORVANE_24C02, 0, 4, block), 0);
}

TEST_F(LibraryTest, ARefusedByteStrikesTheNextWriteOnce) {
    control().setNakByte(3); // the first data byte of a 24C02 write
    uint8_t value = 0;
    // The third byte of a transfer is counted: a single-byte read sends only two bytes before the
    // read, so the fault is still armed afterwards.
    ASSERT_NE(Corvane_ReadI2C(0, 0x50, 0, &value), 0) << "a read's two bytes leave it waiting";
    EXPECT_EQ(control().status().nakByte, 3u);
    // The write's third byte is its data byte, so the write fails, cell 7 stays erased, and the
    // fault is used up.
    EXPECT_EQ(Corvane_WriteI2C(0, 0x50, 7, 0x12), 0);
    EXPECT_EQ(control().status().nakByte, 0u) << "used up";
    EXPECT_EQ(control().readChip()[7], 0xFF);
    // The same write succeeds on a retry, since the fault struck only once.
    EXPECT_NE(Corvane_WriteI2C(0, 0x50, 7, 0x12), 0);
    EXPECT_EQ(control().readChip()[7], 0x12);
}

TEST_F(LibraryTest, WithTimingOnARawWriteLeavesTheChipBusyForTheNextTransfer) {
    control().setTiming(1000000);
    // The raw stream write starts the write cycle and returns at once, so the read that follows
    // finds the chip busy.
    control().setWriteCycleTime(100000); // 100 ms: far longer than the calls between
    const uint8_t write[3] = {0xA0, 0x20, 0x66};
    ASSERT_NE(Corvane_StreamI2C(0, 3, write, 0, nullptr), 0);
    uint8_t value = 0;
    EXPECT_EQ(Corvane_ReadI2C(0, 0x50, 0x20, &value), 0) << "the chip is writing";
    // A block write polls until the chip is done, before and after its pages.
    const uint8_t more[2] = {0x67, 0x68};
    // The block write polls until the chip is ready before and after its pages, so it succeeds
    // even though the chip was busy, and the chip is ready again when it returns.
    ASSERT_NE(Corvane_WriteEEPROM(0, CORVANE_24C02, 0x21, 2, more), 0);
    ASSERT_NE(Corvane_ReadI2C(0, 0x50, 0x20, &value), 0) << "done when the write returned";
    EXPECT_EQ(value, 0x66);
    uint8_t back[3] = {};
    ASSERT_NE(Corvane_ReadEEPROM(0, CORVANE_24C02, 0x20, 3, back), 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), (std::vector<uint8_t>{0x66, 0x67, 0x68}));
}

TEST_F(LibraryTest, WithTimingOffAWriteCycleTakesNoTime) {
    control().setWriteCycleTime(100000);
    const uint8_t write[3] = {0xA0, 0x20, 0x66};
    // With wire timing off, the same 100 ms write cycle is skipped, and the byte reads back at
    // once.
    ASSERT_NE(Corvane_StreamI2C(0, 3, write, 0, nullptr), 0);
    uint8_t value = 0;
    ASSERT_NE(Corvane_ReadI2C(0, 0x50, 0x20, &value), 0);
    EXPECT_EQ(value, 0x66);
}

TEST_F(LibraryTest, TheTraceRecordsEveryTransferWhileOnAndNothingWhileOff) {
    const uint8_t leds = 0x55;
    uint32_t length = 1;
    // Trace starts off, so this write leaves nothing in it.
    ASSERT_NE(Corvane_MemWriteAddr0(0, &leds, &length), 0);
    EXPECT_TRUE(control().readTrace().transactions.empty());
    control().setTrace(true);
    uint8_t block[2];
    ASSERT_NE(Corvane_ReadEEPROM(0, CORVANE_24C02, 0x30, 2, block), 0);
    uint8_t epp[3] = {};
    length = 3;
    ASSERT_NE(Corvane_EppReadData(0, epp, &length), 0);
    const WireTrace trace = control().readTrace();
    // Only the two transfers made while the trace is on appear, in call order.
    ASSERT_EQ(trace.transactions.size(), 2u);
    const auto& read = trace.transactions[0];
    EXPECT_EQ(read.bus, WireBus::I2c);
    ASSERT_EQ(read.events.size(), 8u); // S A0 30 Sr A1 d d P
    // Event 2 is the cell address byte, coming after the start condition and the device byte.
    EXPECT_EQ(read.events[2].value, 0x30);
    EXPECT_EQ(read.clockHz, 0u) << "no times without wire timing";
    EXPECT_EQ(trace.transactions[1].bus, WireBus::EppData);
    EXPECT_EQ(trace.transactions[1].bytes.size(), 3u);

    control().setTrace(false);
    ASSERT_NE(Corvane_ReadEEPROM(0, CORVANE_24C02, 0x30, 2, block), 0);
    // After tracing is switched off, a further transfer adds nothing, and the two earlier records
    // stay.
    EXPECT_EQ(control().readTrace().transactions.size(), 2u);
}

} // namespace
} // namespace corvanex::sim::testing
