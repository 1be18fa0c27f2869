// SPDX-License-Identifier: MIT
// The chip model and the adapter's I2C transactions on a bus with no files behind it:
// each type's addressing, page buffer and roll-over, and requests framed for another
// type behaving as they would on the bench.
#include "ChipTable.h"

#include "ChipTypes.h"
#include "CorvaneX.h"
#include "EepromChip.h"
#include "I2cBus.h"
#include "I2cMaster.h"

#include <gtest/gtest.h>

namespace corvanex::sim::testing {
namespace {

// A bus with one chip fitted, as on the evaluation board.
struct Bench {
    // With the default clockHz of 0 the bus keeps no time, so elapsed() stays zero (see WireTime).
    // The chip is declared before the bus, so it is built first, and it is attached in the body
    // once both members exist.
    explicit Bench(int type, uint32_t clockHz = 0) : chip(type), bus(clockHz) { bus.attach(chip); }
    EepromChip chip;
    I2cBus bus;

    // Start, device address for a write and the cell address in the row's framing.
    bool address(const ChipRow& row, uint32_t cell) {
        bus.start();
        // The cell bits above the address bytes go into the low three bits of the device address.
        // For a one-byte type, cell 7FFH gives 7FFH >> 8 = 7, so the device address is 57H.
        const uint8_t block = static_cast<uint8_t>((cell >> (8 * row.addressBytes)) & 7);
        // The 7-bit device address is shifted left with the R/W bit clear, which marks a write. A
        // NAK ends the framing here.
        if (!bus.write(static_cast<uint8_t>((0x50 | block) << 1)))
            return false;
        // Only two-byte types send a high address byte. One-byte types carry those bits in the
        // block instead.
        if (row.addressBytes == 2 && !bus.write(static_cast<uint8_t>(cell >> 8)))
            return false;
        // The cast keeps the low eight bits of the cell, which every framing sends last.
        return bus.write(static_cast<uint8_t>(cell));
    }
    // A bare address probe: start, the write address, then stop. It returns whether the device
    // pulled ACK.
    bool acknowledges(uint8_t device7) {
        bus.start();
        const bool ack = bus.write(static_cast<uint8_t>(device7 << 1));
        bus.stop();
        return ack;
    }
};

// Each test below runs once for every row of chipRows; see the instantiation after the last one.
class ChipModel : public ::testing::TestWithParam<ChipRow> {};

// The lookup by number and the row must agree field by field, and the row's name must parse back
// to the same type number.
TEST_P(ChipModel, TableHoldsTheType) {
    const ChipRow& row = GetParam();
    const ChipType& type = chipType(row.type);
    EXPECT_EQ(type.name, row.name);
    EXPECT_EQ(type.capacity, row.capacity);
    EXPECT_EQ(type.pageSize, row.pageSize);
    EXPECT_EQ(type.addressBytes, row.addressBytes);
    EXPECT_EQ(type.blockBits, row.blockBits);
    EXPECT_EQ(parseChipType(row.name), row.type);
}

// Device addresses 50H + k answer only while k < 2^blockBits. With 3 block bits, 50H to 57H all
// answer; with none, only 50H does. Addresses 48H and 58H lie outside the range for every type.
TEST_P(ChipModel, AnswersAtItsBlockAddressesOnly) {
    const ChipRow& row = GetParam();
    Bench bench(row.type);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(bench.acknowledges(static_cast<uint8_t>(0x50 + k)), k < (1 << row.blockBits))
            << "device address " << std::hex << 0x50 + k;
    EXPECT_FALSE(bench.acknowledges(0x48));
    EXPECT_FALSE(bench.acknowledges(0x58));
}

// Cell 0 and the last cell get distinct markers. A dummy write then sets the address counter to
// the last cell, and A1H starts the read after a repeated start. A1H is 50H shifted, with the read
// bit, so it carries block 0. The test expects the read to still start from the counter the dummy
// write set.
TEST_P(ChipModel, LastCellThenSequentialReadRollsOverToZero) {
    const ChipRow& row = GetParam();
    Bench bench(row.type);
    ASSERT_TRUE(bench.address(row, 0));
    ASSERT_TRUE(bench.bus.write(0x11));
    bench.bus.stop();
    ASSERT_TRUE(bench.address(row, row.capacity - 1));
    ASSERT_TRUE(bench.bus.write(0x5A));
    bench.bus.stop();

    ASSERT_TRUE(bench.address(row, row.capacity - 1));
    bench.bus.start();
    ASSERT_TRUE(bench.bus.write(0xA1));
    EXPECT_EQ(bench.bus.read(), 0x5A);
    EXPECT_EQ(bench.bus.read(), 0x11) << "the read goes on at cell 0";
    bench.bus.stop();
}

// Sends page + 1 bytes from two cells into a page, so the in-page offset wraps. With page 8, byte
// i goes to offset (2 + i) mod 8: i = 6 and 7 land at offsets 0 and 1, and i = 8 lands back at
// offset 2.
TEST_P(ChipModel, WriteBeyondThePageWrapsWithinIt) {
    const ChipRow& row = GetParam();
    Bench bench(row.type);
    const uint32_t page = row.pageSize;
    // base falls on a page boundary as long as the capacity is a multiple of the page size.
    const uint32_t base = row.capacity - 2 * page; // a page at neither end
    // page + 1 bytes from base + 2: the first EEH, the last 11H, byte i else i.
    const auto value = [&](uint32_t i) -> uint8_t {
        // The first and last bytes have values no other byte takes, so the cell they share shows
        // which one was stored last.
        return i == 0 ? 0xEE : i == page ? 0x11 : static_cast<uint8_t>(i);
    };
    ASSERT_TRUE(bench.address(row, base + 2));
    for (uint32_t i = 0; i <= page; ++i)
        ASSERT_TRUE(bench.bus.write(value(i)));
    // The chip holds the bytes in a page buffer and leaves memory alone until the stop.
    EXPECT_EQ(bench.chip.memory()[base + 2], 0xFF) << "nothing is written before the stop";
    bench.bus.stop();

    const auto& m = bench.chip.memory();
    EXPECT_EQ(m[base + 2], 0x11) << "the last byte went round and replaced the first";
    EXPECT_EQ(m[base + 3], value(1));
    EXPECT_EQ(m[base + page - 1], value(page - 3));
    EXPECT_EQ(m[base], value(page - 2)) << "wrapped to the start of the page";
    EXPECT_EQ(m[base + 1], value(page - 1));
    // The cells on each side of the page stay erased, which shows the wrap never left the page.
    EXPECT_EQ(m[base - 1], 0xFF);
    EXPECT_EQ(m[base + page], 0xFF);
    // What the store writes: the page, nothing beyond it.
    EXPECT_EQ(bench.chip.writtenSpan(), (std::pair{base, base + page}));
}

// Two pages written in one go: the span from the first to the end of the last, which the
// store compares with its file instead of the whole chip.
TEST_P(ChipModel, WrittenSpanCoversEveryPageWritten) {
    const ChipRow& row = GetParam();
    Bench bench(row.type);
    // An untouched chip reports the empty span {0, 0}.
    EXPECT_EQ(bench.chip.writtenSpan(), (std::pair{0u, 0u}));
    const uint32_t high = row.capacity - row.pageSize;
    // Writes the high page first, then page 1, so the span must take the lowest start and highest
    // end, not the last write. With page 16 and capacity 256, cells 241 and 19 give {16, 256}.
    for (const uint32_t cell : {high + 1, row.pageSize + 3}) {
        ASSERT_TRUE(bench.address(row, cell));
        ASSERT_TRUE(bench.bus.write(0x5A));
        bench.bus.stop();
    }
    EXPECT_EQ(bench.chip.writtenSpan(), (std::pair{row.pageSize, row.capacity}));
}

// A repeated start before the stop must drop the buffered byte. Neither the cell nor the modified
// flag may change.
TEST_P(ChipModel, RepeatedStartAbandonsAPageWrite) {
    const ChipRow& row = GetParam();
    Bench bench(row.type);
    ASSERT_TRUE(bench.address(row, 4));
    ASSERT_TRUE(bench.bus.write(0x42));
    bench.bus.start();
    bench.bus.stop();
    EXPECT_EQ(bench.chip.memory()[4], 0xFF);
    EXPECT_FALSE(bench.chip.modified());
}

// start sits three cells before the end of page 2, and the data is page + 6 bytes long. With page
// 8 that is cells 21 to 34: three in page 2, all of page 3 and three in page 4. Sent in one page
// write, these bytes would wrap, so intact data shows the adapter split the write at each page
// boundary.
TEST_P(ChipModel, AdapterSplitsAWriteAcrossPagesAndReadsItBack) {
    const ChipRow& row = GetParam();
    Bench bench(row.type);
    const ChipType& type = chipType(row.type);
    const uint32_t start = row.pageSize * 3 - 3;
    std::vector<uint8_t> data(row.pageSize + 6);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(0x80 + i);
    ASSERT_TRUE(
        i2c::writeEeprom(bench.bus, type, start, static_cast<uint32_t>(data.size()), data.data()));
    const auto& m = bench.chip.memory();
    EXPECT_EQ(std::vector<uint8_t>(m.begin() + start, m.begin() + start + data.size()), data);
    // The cells just outside the range stay erased, so no split wrote outside it.
    EXPECT_EQ(m[start - 1], 0xFF);
    EXPECT_EQ(m[start + data.size()], 0xFF);

    std::vector<uint8_t> back(data.size());
    ASSERT_TRUE(
        i2c::readEeprom(bench.bus, type, start, static_cast<uint32_t>(back.size()), back.data()));
    EXPECT_EQ(back, data);
}

// Writes that would reach past the last cell are refused before anything is stored. Reads instead
// follow the chip's roll-over: four bytes from capacity - 2 give the two erased last cells, then
// cells 0 and 1.
TEST_P(ChipModel, AdapterRefusesAWritePastTheEndButReadsRollOver) {
    const ChipRow& row = GetParam();
    Bench bench(row.type);
    const ChipType& type = chipType(row.type);
    const uint8_t two[2] = {1, 2};
    EXPECT_FALSE(i2c::writeEeprom(bench.bus, type, row.capacity - 1, 2, two));
    EXPECT_FALSE(i2c::writeEeprom(bench.bus, type, row.capacity, 1, two));
    EXPECT_FALSE(bench.chip.modified());
    ASSERT_TRUE(i2c::writeEeprom(bench.bus, type, 0, 2, two));
    uint8_t back[4] = {};
    ASSERT_TRUE(i2c::readEeprom(bench.bus, type, row.capacity - 2, 4, back));
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), (std::vector<uint8_t>{0xFF, 0xFF, 1, 2}));
    // A read that starts at the capacity itself is still refused.
    EXPECT_FALSE(i2c::readEeprom(bench.bus, type, row.capacity, 1, back));
}

// chipRowName names each instance after its row.
INSTANTIATE_TEST_SUITE_P(AllTypes, ChipModel, ::testing::ValuesIn(chipRows), chipRowName);

// 24C32 framing sends 00H, then 10H, then the data. The 24C02 takes 00H as its cell address, so
// 10H becomes the first data byte and AAH, BBH follow at cells 1 and 2.
TEST(WrongType, TwoByteFramingOnA24C02PutsTheLowAddressByteAsData) {
    Bench bench(CORVANE_24C02);
    const uint8_t data[2] = {0xAA, 0xBB};
    ASSERT_TRUE(i2c::writeEeprom(bench.bus, chipType(CORVANE_24C32), 0x0010, 2, data));
    const auto& m = bench.chip.memory();
    EXPECT_EQ(m[0x00], 0x10) << "the high byte 00 was taken as the cell address";
    EXPECT_EQ(m[0x01], 0xAA);
    EXPECT_EQ(m[0x02], 0xBB);
    EXPECT_EQ(m[0x10], 0xFF);
}

// Cells 200H, 100H and 300H put blocks 2, 1 and 3 into the device address (52H, 51H, 53H). A 24C02
// answers at none of these, so all three calls fail and nothing is stored.
TEST(WrongType, BlockAddressOnA24C02IsNotAcknowledged) {
    Bench bench(CORVANE_24C02);
    const uint8_t data[1] = {0x12};
    EXPECT_FALSE(i2c::writeEeprom(bench.bus, chipType(CORVANE_24C16), 0x200, 1, data));
    EXPECT_FALSE(i2c::writeEeprom(bench.bus, chipType(CORVANE_24C04), 0x100, 1, data));
    uint8_t back[1];
    EXPECT_FALSE(i2c::readEeprom(bench.bus, chipType(CORVANE_24C16), 0x300, 1, back));
    EXPECT_FALSE(bench.chip.modified());
}

// 24C02 framing sends only 10H as the address. The 24C32 takes it as the high byte and AAH as the
// low byte, so data starts with BBH. Cell 010H stays erased because 10H was never a low address.
TEST(WrongType, OneByteFramingOnA24C32TakesTheFirstDataByteAsLowAddress) {
    Bench bench(CORVANE_24C32);
    const uint8_t data[3] = {0xAA, 0xBB, 0xCC};
    ASSERT_TRUE(i2c::writeEeprom(bench.bus, chipType(CORVANE_24C02), 0x10, 3, data));
    const auto& m = bench.chip.memory();
    EXPECT_EQ(m[0x0AA], 0xBB) << "cell 10AAH, folded into 4 KB";
    EXPECT_EQ(m[0x0AB], 0xCC);
    EXPECT_EQ(m[0x010], 0xFF);
}

// Cell 1F0H in 24C04 framing is block 1 (device 51H) with low byte F0H. The 24C16 reads block 1 as
// cells 100H to 1FFH, which gives 1F0H again.
TEST(WrongType, SmallBlockFramingReachesTheSameCellOfALargerBlockChip) {
    // Block bits sit where both types put them, so 24C04 framing works on a 24C16.
    Bench bench(CORVANE_24C16);
    const uint8_t data[1] = {0x77};
    ASSERT_TRUE(i2c::writeEeprom(bench.bus, chipType(CORVANE_24C04), 0x1F0, 1, data));
    EXPECT_EQ(bench.chip.memory()[0x1F0], 0x77);
}

// In stream, the first write byte is the full address byte: A0H is device 50H writing. Then comes
// cell 20H and the data 01H, 02H. The second call sends only the address and reads three bytes,
// and the third byte is still erased.
TEST(Stream, WritesAsGivenThenReadsAfterARepeatedStart) {
    Bench bench(CORVANE_24C02);
    const uint8_t write[4] = {0xA0, 0x20, 0x01, 0x02};
    ASSERT_TRUE(i2c::stream(bench.bus, 4, write, 0, nullptr));
    const uint8_t address[2] = {0xA0, 0x20};
    uint8_t read[3] = {};
    ASSERT_TRUE(i2c::stream(bench.bus, 2, address, 3, read));
    EXPECT_EQ(std::vector<uint8_t>(read, read + 3), (std::vector<uint8_t>{1, 2, 0xFF}));
}

TEST(Stream, AReadAddressAloneReadsOnFromTheAddressCounter) {
    Bench bench(CORVANE_24C02);
    const uint8_t write[3] = {0xA0, 0x30, 0x99};
    // The address counter moves past the one byte written.
    ASSERT_TRUE(i2c::stream(bench.bus, 3, write, 0, nullptr)); // counter now at 31H
    const uint8_t set[2] = {0xA0, 0x30};
    ASSERT_TRUE(i2c::stream(bench.bus, 2, set, 0, nullptr)); // counter back at 30H
    const uint8_t readAddress[1] = {0xA1};
    uint8_t read[2] = {};
    // With no cell address in the write phase, the read starts wherever the counter stands, here
    // 30H.
    ASSERT_TRUE(i2c::stream(bench.bus, 1, readAddress, 2, read));
    EXPECT_EQ(read[0], 0x99);
    EXPECT_EQ(read[1], 0xFF);
}

TEST(Stream, BytesAfterAReadAddressAreRefusedBeforeTheBus) {
    // The 100 kHz clock makes the bus count time, so a zero elapsed() after the call shows the
    // request was refused before any clock.
    Bench bench(CORVANE_24C02, 100000);
    const uint8_t write[2] = {0xA1, 0x00};
    uint8_t read[1];
    EXPECT_FALSE(i2c::stream(bench.bus, 2, write, 1, read));
    EXPECT_EQ(bench.bus.elapsed().count(), 0);
}

TEST(Stream, WithoutAnAddressPhaseReadsThePulledUpLine) {
    Bench bench(CORVANE_24C02);
    const uint8_t write[2] = {0xA0, 0x00};
    ASSERT_TRUE(i2c::stream(bench.bus, 2, write, 0, nullptr));
    uint8_t read[3] = {1, 2, 3};
    // With no address phase the read bytes come from the idle high line. The old 1, 2, 3 in the
    // buffer are overwritten with FFH.
    EXPECT_TRUE(i2c::stream(bench.bus, 0, nullptr, 3, read));
    EXPECT_EQ(std::vector<uint8_t>(read, read + 3), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(i2c::stream(bench.bus, 0, nullptr, 0, nullptr));
}

TEST(Stream, AnAddressNobodyAnswersFails) {
    Bench bench(CORVANE_24C02);
    const uint8_t write[3] = {0xA4, 0x00, 0x55}; // 52H: a 24C16's block 2, not a 24C02
    EXPECT_FALSE(i2c::stream(bench.bus, 3, write, 0, nullptr));
    const uint8_t read8[1] = {0x90};
    uint8_t read[1];
    // 90H is device 48H reading, which no device answers.
    EXPECT_FALSE(i2c::stream(bench.bus, 1, read8, 1, read));
    EXPECT_FALSE(bench.chip.modified());
}

TEST(SingleByte, WritesAndReadsOneCell) {
    Bench bench(CORVANE_24C02);
    // writeByte and readByte take the 7-bit device address, then the cell, then the value.
    ASSERT_TRUE(i2c::writeByte(bench.bus, 0x50, 0x7F, 0x3C));
    uint8_t value = 0;
    ASSERT_TRUE(i2c::readByte(bench.bus, 0x50, 0x7F, value));
    EXPECT_EQ(value, 0x3C);
    EXPECT_FALSE(i2c::readByte(bench.bus, 0x51, 0x7F, value));
    // D0H is above 7FH, so it cannot be shifted into an address byte.
    EXPECT_FALSE(i2c::writeByte(bench.bus, 0xD0, 0x00, 0x00)) << "not a 7-bit address";
    EXPECT_FALSE(i2c::readByte(bench.bus, 0xD0, 0x7F, value));
}

TEST(SingleByte, BlockAddressSelectsTheUpperCellsOfA24C16) {
    Bench bench(CORVANE_24C16);
    // Device 57H is block 7, so cell FFH there is cell 7 × 100H + FFH = 7FFH.
    ASSERT_TRUE(i2c::writeByte(bench.bus, 0x57, 0xFF, 0x21));
    EXPECT_EQ(bench.chip.memory()[0x7FF], 0x21);
}

TEST(WireTime, NineClocksAByteOneEachForStartAndStop) {
    // Start, 3 bytes, stop: 29 clocks; the poll after it: start, address, stop.
    Bench timed(CORVANE_24C02, 100000);
    ASSERT_TRUE(i2c::writeByte(timed.bus, 0x50, 0, 1));
    // 1 + 3 × 9 + 1 = 29 clocks for the write, plus 1 + 9 + 1 = 11 for the poll, makes 40 clocks.
    // At 100 kHz that is 10 us each, or 400 us.
    EXPECT_EQ(timed.bus.elapsed(), std::chrono::microseconds(400));
    Bench untimed(CORVANE_24C02);
    ASSERT_TRUE(i2c::writeByte(untimed.bus, 0x50, 0, 1));
    EXPECT_EQ(untimed.bus.elapsed().count(), 0);
}

TEST(WireTime, AByteWriteWaitsForTheWriteCycleByPolling) {
    Bench bench(CORVANE_24C02, 100000);
    bench.chip.setWriteCycleTime(std::chrono::milliseconds(5));
    ASSERT_TRUE(i2c::writeByte(bench.bus, 0x50, 0, 1));
    // The cycle runs from the stop's end (290 us) to 5290 us; tries of ten clocks
    // (100 us) from 290 us: the 51st, at 5290 us, is acknowledged, then the stop.
    EXPECT_EQ(bench.bus.elapsed(), std::chrono::microseconds(290 + 51 * 100 + 10));
    // The byte is in memory only after the cycle that the polling waited out.
    EXPECT_EQ(bench.chip.memory()[0], 1);
}

TEST(ChipTypeNames, AcceptNamesInEitherCaseAndNumbers) {
    EXPECT_EQ(parseChipType("24c02"), 1);
    EXPECT_EQ(parseChipType("12"), 12);
    EXPECT_EQ(parseChipType("0"), 0);
    EXPECT_EQ(parseChipType("13"), std::nullopt);
    EXPECT_EQ(parseChipType("24C03"), std::nullopt);
    EXPECT_EQ(parseChipType(""), std::nullopt);
    EXPECT_EQ(parseChipType("-1"), std::nullopt);
}

} // namespace
} // namespace corvanex::sim::testing
