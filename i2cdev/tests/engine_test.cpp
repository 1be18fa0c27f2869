// SPDX-License-Identifier: MIT
// The engine on a Linux bus: whole-chip work on chips of every framing, on the i.MX's and
// the Aspeed's way of failing, detection by reading alone, and the scan with UU.
#include "Detect.h"
#include "Eeprom.h"
#include "FakeI2cDev.h"
#include "LinuxI2cAdapter.h"
#include "Scan.h"

#include <gtest/gtest.h>

#include <random>

namespace parvex::i2cdev {
namespace {

using testing::FakeI2cDev;

std::vector<uint8_t> randomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

struct ChipCase {
    int type;
    int nakError;
};

class WholeChip : public ::testing::TestWithParam<ChipCase> {
protected:
    void SetUp() override {
        kernel_.buses[1].nakError = GetParam().nakError;
        chip_ = &kernel_.buses[1].fitEeprom(GetParam().type);
        chip_->writeCycleStarts = 2;
    }
    const eeprom::ChipType& type() const {
        return eeprom::chipTypes()[static_cast<size_t>(GetParam().type)];
    }
    // Every message within the kernel's limit, every write within one page.
    void expectMessagesFit() {
        for (const auto& transfer : kernel_.transfers)
            for (const auto& m : transfer) {
                ASSERT_LE(m.length, maxMessageLength);
                if (!m.read) {
                    ASSERT_LE(m.length, type().addressBytes + type().pageSize);
                }
            }
    }
    FakeI2cDev kernel_;
    LinuxI2cAdapter bus_{1, false, kernel_};
    testing::FakeEeprom* chip_ = nullptr;
};

TEST_P(WholeChip, WriteReadVerifyBlankErase) {
    eeprom::Connection open(bus_, 0);
    eeprom::Eeprom eeprom(bus_, 0, type());
    const auto image = randomBytes(type().capacity, static_cast<unsigned>(GetParam().type));
    const auto report = eeprom.write(0, image);
    EXPECT_TRUE(report.verified);
    EXPECT_EQ(chip_->memory, image);
    EXPECT_EQ(eeprom.read(0, type().capacity), image);
    EXPECT_TRUE(eeprom.verify({{0, image}}).matches());
    EXPECT_FALSE(eeprom.blankCheck().matches());
    eeprom.erase();
    EXPECT_TRUE(eeprom.blankCheck().matches());
    EXPECT_EQ(chip_->memory, std::vector<uint8_t>(type().capacity, 0xFF));
    expectMessagesFit();
}

TEST_P(WholeChip, ChangedOnlyWritesThePagesThatDiffer) {
    auto image = randomBytes(type().capacity, 7);
    chip_->memory = image;
    image[type().pageSize * 3 + 1] ^= 0xFF;
    image[type().capacity - 1] ^= 0xFF;
    eeprom::Connection open(bus_, 0);
    eeprom::Eeprom eeprom(bus_, 0, type());
    eeprom::WriteOptions options;
    options.changedOnly = true;
    const auto report = eeprom.write(0, image, options);
    EXPECT_EQ(report.pagesWritten, 2u);
    EXPECT_EQ(chip_->pageWrites, 2);
    EXPECT_EQ(chip_->memory, image);
}

TEST_P(WholeChip, DetectionFindsTheTypeByReadingAlone) {
    chip_->memory = randomBytes(type().capacity, 11);
    eeprom::Connection open(bus_, 0);
    const eeprom::Detection d = eeprom::detect(bus_, 0);
    ASSERT_NE(d.type, nullptr);
    EXPECT_EQ(d.type->name, type().name);
    // Random bytes show the size, but a larger chip of the same framing could hold them in
    // each part: only the largest of a framing is certain by reading.
    bool largest = true;
    for (const eeprom::ChipType& t : eeprom::chipTypes())
        largest =
            largest && !(t.blockBits == type().blockBits && t.addressBytes == type().addressBytes &&
                         t.capacity > type().capacity);
    EXPECT_EQ(d.certainty, largest ? eeprom::Certainty::Certain : eeprom::Certainty::Probable);
    EXPECT_FALSE(d.probed);
    EXPECT_EQ(chip_->pageWrites, 0);
    for (const auto& transfer : kernel_.transfers)
        for (const auto& m : transfer)
            if (!m.read) {
                ASSERT_LE(m.length, 2u) << "detection wrote data";
            }
    EXPECT_TRUE(eeprom::confirmType(bus_, 0, type()));
}

// The chips across the framings (one byte, block bits, two bytes, a block bit with two
// bytes) and the sizes around the kernel's 8192-byte message limit, on the i.MX (a missing
// acknowledge is ETIMEDOUT) and the Aspeed (ENXIO).
INSTANTIATE_TEST_SUITE_P(
    Types, WholeChip,
    ::testing::Values(ChipCase{CORVANE_24C02, ETIMEDOUT}, ChipCase{CORVANE_24C16, ENXIO},
                      ChipCase{CORVANE_24C32, ETIMEDOUT}, ChipCase{CORVANE_24C64, ENXIO},
                      ChipCase{CORVANE_24C256, ENXIO}, ChipCase{CORVANE_24C512, ETIMEDOUT},
                      ChipCase{CORVANE_24C1024, EREMOTEIO}),
    [](const auto& info) {
        return std::string(eeprom::chipTypes()[static_cast<size_t>(info.param.type)].name);
    });

TEST(Scan, ShowsClaimedAddressesAndProbesNothingThere) {
    FakeI2cDev kernel;
    kernel.buses[0].fitEeprom(CORVANE_24C16);
    kernel.buses[0].claimed = {0x51, 0x68};
    kernel.buses[0].devices[0x68] = kernel.buses[0].devices[0x50];
    LinuxI2cAdapter bus(0, false, kernel);
    eeprom::Connection open(bus, 0);
    const auto result = eeprom::scanBus(bus, 0);
    EXPECT_EQ(result.answered, (std::vector<uint8_t>{0x50, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57}));
    EXPECT_EQ(result.claimed, (std::vector<uint8_t>{0x51, 0x68}));
    for (const auto& transfer : kernel.transfers) {
        ASSERT_EQ(transfer.size(), 1u);
        const auto& m = transfer[0];
        EXPECT_NE(m.device7, 0x51);
        EXPECT_NE(m.device7, 0x68);
        const bool readRange =
            (m.device7 >= 0x30 && m.device7 <= 0x37) || (m.device7 >= 0x50 && m.device7 <= 0x5F);
        EXPECT_EQ(m.read, readRange) << int(m.device7);
        EXPECT_EQ(m.length, readRange ? 1u : 0u);
    }
    EXPECT_EQ(eeprom::scan(bus, 0, 0x50, 0x52), (std::vector<uint8_t>{0x50, 0x52}));
}

TEST(Scan, ABusThatCannotBeOpenedIsUnplugged) {
    FakeI2cDev kernel;
    LinuxI2cAdapter bus(4, false, kernel);
    try {
        eeprom::scanBus(bus, 0);
        FAIL() << "scanned a bus that is not there";
    } catch (const eeprom::EepromError& e) {
        EXPECT_EQ(e.cause(), eeprom::Cause::Unplugged) << e.what();
        EXPECT_NE(std::string(e.what()).find("there is no /dev/i2c-4"), std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace parvex::i2cdev
