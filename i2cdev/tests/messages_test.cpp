// SPDX-License-Identifier: MIT
// The library's operations as i2c-dev messages: what reaches the bus, split where the
// kernel needs it, and nothing for an address a driver holds.
#include "FakeI2cDev.h"
#include "LinuxI2cAdapter.h"

#include <gtest/gtest.h>

#include <numeric>

namespace parvex::i2cdev {
namespace {

using testing::FakeI2cDev;
using testing::FakeMessage;

// Bus 1 holds a 24C512 whose every byte is its offset's low byte, and the device is opened before
// each test, asserting success.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        chip_ = &kernel_.buses[1].fitEeprom(CORVANE_24C512);
        // iota on uint8_t wraps, so the byte at offset n is n mod 256; reads are checked against
        // offsets this way.
        std::iota(chip_->memory.begin(), chip_->memory.end(), uint8_t{0});
        ASSERT_NE(bus_.Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    }
    FakeI2cDev kernel_;
    LinuxI2cAdapter bus_{1, false, kernel_};
    testing::FakeEeprom* chip_ = nullptr;
};

TEST_F(Messages, AStreamIsAWriteThenAReadInOneTransfer) {
    // The stream's first byte is the 8-bit device address with the write bit clear; the adapter
    // turns 0xA0 into the 7-bit address 50H and sends only the two cell address bytes, so the
    // write message is 2 bytes, not 3.
    const uint8_t out[] = {0xA0, 0x01, 0x00};
    uint8_t in[4] = {};
    ASSERT_TRUE(bus_.Corvane_StreamI2C(0, 3, out, 4, in));
    ASSERT_EQ(kernel_.transfers.size(), 1u);
    EXPECT_EQ(kernel_.transfers[0], (std::vector<FakeMessage>{{0x50, false, 2}, {0x50, true, 4}}));
    EXPECT_EQ(std::vector<uint8_t>(in, in + 4), (std::vector<uint8_t>{0x00, 0x01, 0x02, 0x03}));
    EXPECT_EQ(bus_.lastFailure().fault, BusFault::None);
}

// 20000 bytes from cell 0010H go as 8192 + 8192 + 3616 = 20000, all in one transfer after one cell
// address, so the chip's own address counter carries on across the messages.
TEST_F(Messages, ReadsOver8192BytesGoOnInFurtherMessages) {
    const uint8_t out[] = {0xA0, 0x00, 0x10};
    std::vector<uint8_t> in(20000);
    ASSERT_TRUE(bus_.Corvane_StreamI2C(0, 3, out, 20000, in.data()));
    ASSERT_EQ(kernel_.transfers.size(), 1u);
    EXPECT_EQ(kernel_.transfers[0],
              (std::vector<FakeMessage>{
                  {0x50, false, 2}, {0x50, true, 8192}, {0x50, true, 8192}, {0x50, true, 3616}}));
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(in[i], chip_->memory[0x10 + i]) << i;
}

// The address byte alone with no read becomes a zero-length write; 0xA1 has the read bit set, so
// it becomes a lone read with no write message before it.
TEST_F(Messages, TheAddressAloneIsAZeroLengthWriteAndAReadBitAReadAlone) {
    const uint8_t probe[] = {0xA0};
    ASSERT_TRUE(bus_.Corvane_StreamI2C(0, 1, probe, 0, nullptr));
    const uint8_t read[] = {0xA1};
    uint8_t in[2] = {};
    ASSERT_TRUE(bus_.Corvane_StreamI2C(0, 1, read, 2, in));
    EXPECT_EQ(kernel_.transfers,
              (std::vector<std::vector<FakeMessage>>{{{0x50, false, 0}}, {{0x50, true, 2}}}));
}

struct RefusedStream {
    const char* name;
    std::vector<uint8_t> write;
    uint32_t readLength;
    const char* words;
};

class RefusedStreams : public Messages, public ::testing::WithParamInterface<RefusedStream> {};

// Each stream the adapter cannot express as i2c-dev messages is refused before any transfer, with
// NotSupported and words that name why.
TEST_P(RefusedStreams, NothingReachesTheBus) {
    const RefusedStream& c = GetParam();
    std::vector<uint8_t> in(c.readLength);
    EXPECT_FALSE(bus_.Corvane_StreamI2C(0, static_cast<uint32_t>(c.write.size()), c.write.data(),
                                        c.readLength, in.data()));
    EXPECT_TRUE(kernel_.transfers.empty());
    EXPECT_EQ(bus_.lastFailure().fault, BusFault::NotSupported);
    EXPECT_NE(bus_.lastFailure().message.find(c.words), std::string::npos)
        << bus_.lastFailure().message;
}

// A read needs at least the address byte; a read bit followed by bytes to write cannot be framed;
// 8194 bytes leave 8193 after the address byte, one over the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedStreams,
    ::testing::Values(RefusedStream{"ReadWithoutAddress", {}, 4, "needs a device address"},
                      RefusedStream{"ReadBitThenBytes", {0xA1, 0x00}, 0, "read bit"},
                      RefusedStream{"WriteOver8192", std::vector<uint8_t>(8194, 0xA0), 0,
                                    "8192 bytes"}),
    [](const auto& info) { return info.param.name; });

// With 50H claimed, a stream, an EEPROM write and an EEPROM read all fail with Claimed and EBUSY
// before any transfer, and the probe reports Claimed without touching the bus.
TEST_F(Messages, AClaimedAddressIsNotUsedWithoutForce) {
    kernel_.buses[1].claimed = {0x50};
    const uint8_t out[] = {0xA0, 0x00, 0x00, 0x55};
    EXPECT_FALSE(bus_.Corvane_StreamI2C(0, 4, out, 0, nullptr));
    EXPECT_FALSE(bus_.Corvane_WriteEEPROM(0, CORVANE_24C512, 0, 1, out + 3));
    uint8_t in[1];
    EXPECT_FALSE(bus_.Corvane_ReadEEPROM(0, CORVANE_24C512, 0, 1, in));
    EXPECT_TRUE(kernel_.transfers.empty());
    EXPECT_EQ(chip_->pageWrites, 0);
    EXPECT_EQ(bus_.lastFailure().fault, BusFault::Claimed);
    EXPECT_EQ(bus_.lastFailure().error, EBUSY);
    EXPECT_NE(bus_.lastFailure().message.find("50H on /dev/i2c-1 (21a0000.i2c) is in use by a "
                                              "kernel driver"),
              std::string::npos)
        << bus_.lastFailure().message;
    EXPECT_EQ(bus_.probe(0x50), ProbeAnswer::Claimed);

    // A second adapter with force set uses the claimed address anyway: the stream writes 55H to
    // cell 0000H.
    LinuxI2cAdapter forced(1, true, kernel_);
    EXPECT_TRUE(forced.Corvane_StreamI2C(0, 4, out, 0, nullptr));
    EXPECT_EQ(chip_->memory[0], 0x55);
}

TEST_F(Messages, MessagesAsI2ctransferMakesThemGoInOneTransfer) {
    // Copies the fake device at 50H to 20H, so a second address answers from the same memory.
    kernel_.buses[1].devices[0x20] = kernel_.buses[1].devices[0x50];
    // As with i2ctransfer, a read message's bytes are sized to the length wanted and filled in
    // place.
    std::vector<LinuxI2cAdapter::Message> messages{{0x50, false, {0x01, 0x00}},
                                                   {0x50, true, std::vector<uint8_t>(2)},
                                                   {0x20, false, {0x00, 0x10}},
                                                   {0x20, true, std::vector<uint8_t>(3)}};
    ASSERT_TRUE(bus_.transferMessages(messages));
    EXPECT_EQ(kernel_.transfers,
              (std::vector<std::vector<FakeMessage>>{
                  {{0x50, false, 2}, {0x50, true, 2}, {0x20, false, 2}, {0x20, true, 3}}}));
    // Cell 0100H holds 00H and 01H because the offsets wrap at 256; at 20H, cell 0010H gives 10H,
    // 11H, 12H.
    EXPECT_EQ(messages[1].bytes, (std::vector<uint8_t>{0x00, 0x01}));
    EXPECT_EQ(messages[3].bytes, (std::vector<uint8_t>{0x10, 0x11, 0x12}));

    // 43 messages in one transfer, or a read of 8193 bytes, are refused before the kernel sees
    // them, so the transfer count stays at the earlier one.
    std::vector<LinuxI2cAdapter::Message> tooMany(43, {0x50, true, {0}});
    EXPECT_FALSE(bus_.transferMessages(tooMany));
    std::vector<LinuxI2cAdapter::Message> tooLong{{0x50, true, std::vector<uint8_t>(8193)}};
    EXPECT_FALSE(bus_.transferMessages(tooLong));
    EXPECT_EQ(bus_.lastFailure().fault, BusFault::NotSupported);
    EXPECT_EQ(kernel_.transfers.size(), 1u);
}

// As i2cdetect does: addresses 30H-37H and 50H-5FH are probed by a one-byte read, others by a
// zero-length write; 60H has no device, so the last failure is NoAcknowledge.
TEST_F(Messages, ProbesAsI2cdetectDoes) {
    kernel_.buses[1].devices[0x20] = kernel_.buses[1].devices[0x50];
    kernel_.buses[1].devices[0x30] = kernel_.buses[1].devices[0x50];
    kernel_.buses[1].devices[0x5F] = kernel_.buses[1].devices[0x50];
    EXPECT_EQ(bus_.probe(0x20), ProbeAnswer::Acknowledged);
    EXPECT_EQ(bus_.probe(0x30), ProbeAnswer::Acknowledged);
    EXPECT_EQ(bus_.probe(0x50), ProbeAnswer::Acknowledged);
    EXPECT_EQ(bus_.probe(0x5F), ProbeAnswer::Acknowledged);
    EXPECT_EQ(bus_.probe(0x60), ProbeAnswer::Silent);
    EXPECT_EQ(kernel_.transfers, (std::vector<std::vector<FakeMessage>>{{{0x20, false, 0}},
                                                                        {{0x30, true, 1}},
                                                                        {{0x50, true, 1}},
                                                                        {{0x5F, true, 1}},
                                                                        {{0x60, false, 0}}}));
    EXPECT_EQ(bus_.lastFailure().fault, BusFault::NoAcknowledge);
}

TEST_F(Messages, ABusWithoutZeroLengthMessagesProbesAndPollsByReading) {
    kernel_.buses[2].functions = 0x00000001 | 0x00020000; // I2C and read byte, no quick
    // Bus 2 offers no zero-length messages, so its probes, and the polling after a page write,
    // must read one byte instead.
    kernel_.buses[2].devices[0x20] = kernel_.buses[1].devices[0x50];
    LinuxI2cAdapter bus(2, false, kernel_);
    EXPECT_EQ(bus.probe(0x20), ProbeAnswer::Acknowledged);
    EXPECT_EQ(kernel_.transfers.back(), (std::vector<FakeMessage>{{0x20, true, 1}}));
    // The polling after a page write, too: a read of one byte, never a message of none.
    kernel_.buses[2].devices[0x50] = kernel_.buses[1].devices[0x50];
    const uint8_t byte = 0x42;
    ASSERT_TRUE(bus.Corvane_WriteEEPROM(0, CORVANE_24C512, 0, 1, &byte));
    EXPECT_EQ(kernel_.transfers.back(), (std::vector<FakeMessage>{{0x50, true, 1}}));
    for (const auto& transfer : kernel_.transfers)
        for (const auto& m : transfer)
            EXPECT_GT(m.length, 0u);
}

// The 24C02 has one cell address byte, and writeCycleStarts of 2 makes the chip refuse two polls
// after the write before it answers.
TEST_F(Messages, SingleBytesHaveOneCellAddressByteAndTheWriteWaitsForTheChip) {
    kernel_.buses[1].devices.clear();
    auto& small = kernel_.buses[1].fitEeprom(CORVANE_24C02);
    small.writeCycleStarts = 2;
    ASSERT_TRUE(bus_.Corvane_WriteI2C(0, 0x50, 0x10, 0xA5));
    uint8_t byte = 0;
    ASSERT_TRUE(bus_.Corvane_ReadI2C(0, 0x50, 0x10, &byte));
    EXPECT_EQ(byte, 0xA5);
    EXPECT_EQ(kernel_.transfers, (std::vector<std::vector<FakeMessage>>{
                                     {{0x50, false, 2}},                  // cell, byte
                                     {{0x50, false, 0}},                  // busy
                                     {{0x50, false, 0}},                  // busy
                                     {{0x50, false, 0}},                  // done
                                     {{0x50, false, 1}, {0x50, true, 1}}, // cell, read
                                 }));
    // 80H is past the largest 7-bit address, so the read is refused without a transfer and the
    // count stays at 5.
    EXPECT_FALSE(bus_.Corvane_ReadI2C(0, 0x80, 0, &byte));
    EXPECT_EQ(kernel_.transfers.size(), 5u);
}

// 4000H bytes are two full 8192-byte read messages after one 2-byte cell address, all in one
// transfer.
TEST_F(Messages, EepromReadsAreFramedForTheType) {
    std::vector<uint8_t> in(0x4000);
    ASSERT_TRUE(bus_.Corvane_ReadEEPROM(0, CORVANE_24C512, 0x1000, 0x4000, in.data()));
    EXPECT_EQ(kernel_.transfers, (std::vector<std::vector<FakeMessage>>{
                                     {{0x50, false, 2}, {0x50, true, 8192}, {0x50, true, 8192}}}));
    EXPECT_TRUE(std::equal(in.begin(), in.end(), chip_->memory.begin() + 0x1000));
}

// The 300 bytes split at 128-byte page boundaries: 16 bytes to 7FH, two full pages, then 300 - 16
// - 256 = 28; each page is followed by a poll, which this chip answers at once.
TEST_F(Messages, EepromWritesGoPageByPageEachPolledAfter) {
    std::vector<uint8_t> data(300, 0x5A);
    ASSERT_TRUE(bus_.Corvane_WriteEEPROM(0, CORVANE_24C512, 0x70, 300, data.data()));
    // 24C512: 128-byte pages; 70H-7FH, 80H-FFH, 100H-17FH, 180H-19BH.
    EXPECT_EQ(kernel_.transfers, (std::vector<std::vector<FakeMessage>>{{{0x50, false, 2 + 16}},
                                                                        {{0x50, false, 0}},
                                                                        {{0x50, false, 2 + 128}},
                                                                        {{0x50, false, 0}},
                                                                        {{0x50, false, 2 + 128}},
                                                                        {{0x50, false, 0}},
                                                                        {{0x50, false, 2 + 28}},
                                                                        {{0x50, false, 0}}}));
    EXPECT_EQ(chip_->pageWrites, 4);
    EXPECT_TRUE(std::all_of(chip_->memory.begin() + 0x70, chip_->memory.begin() + 0x70 + 300,
                            [](uint8_t b) { return b == 0x5A; }));
    // The bytes just outside the range keep their offsets: 6FH before, and (70H + 300) mod 256 =
    // 9CH after.
    EXPECT_EQ(chip_->memory[0x6F], 0x6F);
    EXPECT_EQ(chip_->memory[0x70 + 300], static_cast<uint8_t>(0x70 + 300));
}

TEST_F(Messages, TheWriteCycleIsWaitedOutAfterEachPage) {
    // Four refused polls after each of the two 128-byte pages make 8 pauses, one after each
    // refused poll.
    chip_->writeCycleStarts = 4; // four polls refused after each page
    std::vector<uint8_t> data(256, 0x11);
    ASSERT_TRUE(bus_.Corvane_WriteEEPROM(0, CORVANE_24C512, 0, 256, data.data()));
    EXPECT_EQ(chip_->pageWrites, 2);
    EXPECT_EQ(kernel_.pauses, 8);
    EXPECT_EQ(chip_->busyStarts, 0);
}

// The chip refuses the page itself three times; the adapter waits and sends it again, so the byte
// lands and counts as a single page write.
TEST_F(Messages, APageRefusedByABusyChipIsWrittenAfterItsWriteCycle) {
    chip_->busyStarts = 3; // still busy with a write before this one
    const uint8_t byte = 0x42;
    ASSERT_TRUE(bus_.Corvane_WriteEEPROM(0, CORVANE_24C512, 5, 1, &byte));
    EXPECT_EQ(chip_->memory[5], 0x42);
    EXPECT_EQ(chip_->pageWrites, 1);
}

TEST_F(Messages, TheAcknowledgePollingIsBoundedLikeAt24s) {
    chip_->writeCycleStarts = 1000000; // never comes back
    const uint8_t byte = 0x42;
    // The chip never finishes its write cycle, so the write fails once the polling bound runs out.
    EXPECT_FALSE(bus_.Corvane_WriteEEPROM(0, CORVANE_24C512, 5, 1, &byte));
    // A pause of 1 ms between polls: about 25 polls in 25 ms, and then no more.
    EXPECT_GE(kernel_.pauses, 20);
    EXPECT_LE(kernel_.pauses, 30);
    EXPECT_EQ(bus_.lastFailure().fault, BusFault::NoAcknowledge);
    EXPECT_NE(bus_.lastFailure().message.find("did not acknowledge within 25 ms"),
              std::string::npos)
        << bus_.lastFailure().message;
}

// The parallel port calls fail with NotSupported and set the length to 0, so a caller takes no
// bytes as read.
TEST_F(Messages, TheParallelPortIsNotThere) {
    uint8_t bytes[4] = {};
    uint32_t length = 4;
    EXPECT_FALSE(bus_.Corvane_EppReadData(0, bytes, &length));
    EXPECT_EQ(length, 0u);
    length = 1;
    EXPECT_FALSE(bus_.Corvane_MemWriteAddr0(0, bytes, &length));
    EXPECT_EQ(bus_.lastFailure().fault, BusFault::NotSupported);
    EXPECT_NE(bus_.lastFailure().message.find("has no parallel port"), std::string::npos);
    EXPECT_TRUE(kernel_.transfers.empty());
}

// Without the device file the read fails as Gone and the file is closed; when the file returns,
// the device can be opened and read again, and closing leaves no file open.
TEST_F(Messages, ABusThatGoesAwayIsReportedGoneAndFoundAgain) {
    kernel_.buses[1].deviceFile = false;
    uint8_t in[1];
    EXPECT_FALSE(bus_.Corvane_ReadEEPROM(0, CORVANE_24C512, 0, 1, in));
    EXPECT_EQ(bus_.lastFailure().fault, BusFault::Gone);
    EXPECT_EQ(kernel_.openFiles, 0);
    kernel_.buses[1].deviceFile = true;
    EXPECT_NE(bus_.Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    EXPECT_TRUE(bus_.Corvane_ReadEEPROM(0, CORVANE_24C512, 0, 1, in));
    bus_.Corvane_CloseDevice(0);
    EXPECT_EQ(kernel_.openFiles, 0);
}

} // namespace
} // namespace parvex::i2cdev
