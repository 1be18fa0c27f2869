// SPDX-License-Identifier: MIT
// Why a bus failed, as the engine reports it: every controller's errno for a missing
// acknowledge the same cause, and the bus's own causes (no such bus, no access, no plain
// I2C, a driver on the address) in words that say what to do. The chip stays untouched.
#include "BusErrors.h"
#include "Eeprom.h"
#include "FakeI2cDev.h"
#include "LinuxI2cAdapter.h"
#include "Scan.h"

#include <gtest/gtest.h>

namespace parvex::i2cdev {
namespace {

using eeprom::Cause;
using eeprom::EepromError;
using testing::FakeI2cDev;

// Looks up a chip's description by its library type constant, so each test names the chip the same
// way the engine tests do.
const eeprom::ChipType& chip(int libraryType) {
    return eeprom::chipTypes()[static_cast<size_t>(libraryType)];
}

// Pairs an errno with its name as the words spell it, so the expected text "no acknowledge
// (ETIMEDOUT)" can be built from the parameter.
struct ErrnoCase {
    int error;
    const char* name;
};

// Each instance makes bus 0 report a missing acknowledge with its own errno, so the same engine
// checks run against every controller's way of failing.
class NoAcknowledge : public ::testing::TestWithParam<ErrnoCase> {
protected:
    void SetUp() override { kernel_.buses[0].nakError = GetParam().error; }
    FakeI2cDev kernel_;
    LinuxI2cAdapter bus_{0, false, kernel_};
};

// No chip is fitted, so the first read finds nothing at 50H; whichever errno the controller gives,
// the engine must call it NoDevice and not a refused data byte.
TEST_P(NoAcknowledge, NoChipIsNoDevice) {
    eeprom::Connection open(bus_, 0);
    eeprom::Eeprom eeprom(bus_, 0, chip(CORVANE_24C256));
    try {
        eeprom.read(0, 64);
        FAIL() << "read without a chip";
    } catch (const EepromError& e) {
        EXPECT_EQ(e.cause(), Cause::NoDevice) << e.what();
        EXPECT_NE(std::string(e.what()).find("nothing acknowledges the device address 50H"),
                  std::string::npos)
            << e.what();
    }
}

TEST_P(NoAcknowledge, ARefusedDataByteIsDataNakAndTheChipKeepsItsBytes) {
    auto& fitted = kernel_.buses[0].fitEeprom(CORVANE_24C256);
    // Makes the chip refuse a data byte partway into the write, after the device address was
    // acknowledged; that order is what separates DataNak from NoDevice.
    fitted.refuseDataByte = 3;
    // A copy of the memory taken before the write, so the check after the catch shows the refused
    // write left every byte as it was.
    const auto before = fitted.memory;
    eeprom::Connection open(bus_, 0);
    eeprom::Eeprom eeprom(bus_, 0, chip(CORVANE_24C256));
    try {
        eeprom.write(0, std::vector<uint8_t>(64, 0x00), {});
        FAIL() << "write with a refused byte";
    } catch (const EepromError& e) {
        EXPECT_EQ(e.cause(), Cause::DataNak) << e.what();
        EXPECT_NE(std::string(e.what()).find("a data byte was refused (NAK)"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(fitted.memory, before);
    // No page write was counted, so the fake never started a write cycle for the refused page.
    EXPECT_EQ(fitted.pageWrites, 0);
}

// Checks the mapping alone, with no bus: every errno in the table is the NoAcknowledge fault, and
// the words keep the errno's name so a log still shows which controller reported it.
TEST_P(NoAcknowledge, MeansTheSameForEveryController) {
    EXPECT_EQ(transferErrno(GetParam().error).fault, BusFault::NoAcknowledge);
    EXPECT_EQ(transferErrno(GetParam().error).words,
              std::string("no acknowledge (") + GetParam().name + ")");
}

INSTANTIATE_TEST_SUITE_P(Controllers, NoAcknowledge,
                         ::testing::Values(ErrnoCase{ETIMEDOUT, "ETIMEDOUT"},
                                           ErrnoCase{ENXIO, "ENXIO"},
                                           ErrnoCase{EREMOTEIO, "EREMOTEIO"},
                                           ErrnoCase{EIO, "EIO"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TransferErrnoCase {
    int error;
    BusFault fault;
};

class TransferErrnos : public ::testing::TestWithParam<TransferErrnoCase> {};

// The errnos that are not a missing acknowledge each keep their own fault: ENODEV and ESHUTDOWN
// are a bus gone away, EOPNOTSUPP and EINVAL a transfer not supported, and the rest fall to Other.
TEST_P(TransferErrnos, HaveTheirFault) {
    EXPECT_EQ(transferErrno(GetParam().error).fault, GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(Table, TransferErrnos,
                         ::testing::Values(TransferErrnoCase{ENODEV, BusFault::Gone},
                                           TransferErrnoCase{ESHUTDOWN, BusFault::Gone},
                                           TransferErrnoCase{EOPNOTSUPP, BusFault::NotSupported},
                                           TransferErrnoCase{EINVAL, BusFault::NotSupported},
                                           TransferErrnoCase{EAGAIN, BusFault::Other},
                                           TransferErrnoCase{EBUSY, BusFault::Other},
                                           TransferErrnoCase{ENOMEM, BusFault::Other}));

// How the kernel's side is set up for a case of opening.
struct OpenCase {
    const char* name;
    // Sets up the fake kernel's buses before the adapter tries to open the bus numbered in the
    // field below.
    void (*arrange)(FakeI2cDev&);
    int bus;
    Cause cause;
    // Text that must appear somewhere in the error's message, telling the user what to do.
    const char* words;
};

class OpenFailures : public ::testing::TestWithParam<OpenCase> {};

// Each case opens a bus the kernel cannot give; the error must come from the Open phase with the
// expected cause and words.
TEST_P(OpenFailures, SayWhatToDo) {
    FakeI2cDev kernel;
    GetParam().arrange(kernel);
    LinuxI2cAdapter bus(GetParam().bus, false, kernel);
    try {
        eeprom::Connection open(bus, 0);
        FAIL() << "opened";
    } catch (const EepromError& e) {
        EXPECT_EQ(e.cause(), GetParam().cause) << e.what();
        EXPECT_EQ(e.phase(), eeprom::Phase::Open);
        EXPECT_NE(std::string(e.what()).find(GetParam().words), std::string::npos) << e.what();
    }
    // Nothing reached the bus, and every file opened while trying was closed again.
    EXPECT_TRUE(kernel.transfers.empty());
    EXPECT_EQ(kernel.openFiles, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenFailures,
    ::testing::Values(
        OpenCase{"MissingBusListsTheOthers",
                 [](FakeI2cDev& k) {
                     // Only buses 0 and 3 exist, so the message for the missing bus 7 lists
                     // exactly those two, each with its adapter name.
                     k.buses[0].name = "21a0000.i2c";
                     k.buses[3].name = "1e78a100.i2c-bus";
                 },
                 7, Cause::Unplugged,
                 "there is no /dev/i2c-7; the buses here are i2c-0 (21a0000.i2c) and i2c-3 "
                 "(1e78a100.i2c-bus)"},
        OpenCase{"NoBusAtAll", [](FakeI2cDev&) {}, 1, Cause::Unplugged,
                 "there is no /dev/i2c-1; Linux knows no I2C bus on this machine"},
        OpenCase{"NoDeviceFiles", [](FakeI2cDev& k) { k.buses[0].deviceFile = false; }, 0,
                 Cause::Unplugged, "load the kernel's i2c-dev module (sudo modprobe i2c-dev)"},
        OpenCase{"NoAccessNamesTheGroup", [](FakeI2cDev& k) { k.buses[1].accessible = false; }, 1,
                 Cause::LibraryError,
                 "no permission to open /dev/i2c-1: it belongs to the group i2c; join it (sudo "
                 "adduser $USER i2c) and log in again"},
        OpenCase{"NoAccessForAnyGroup",
                 [](FakeI2cDev& k) {
                     k.buses[1].accessible = false;
                     // With the device file owned by root's group there is no group to join, so
                     // the advice changes to using the tools as root.
                     k.buses[1].group = "root";
                 },
                 1, Cause::LibraryError, "only root may use it; install i2c-tools"},
        OpenCase{"SmbusOnly",
                 [](FakeI2cDev& k) {
                     k.buses[0].name = "SMBus I801 adapter at efa0";
                     // A function mask without plain I2C transfers; the expected message lists the
                     // SMBus kinds the adapter does offer.
                     k.buses[0].functions = 0x1fff8008;
                 },
                 0, Cause::LibraryError,
                 "/dev/i2c-0 (SMBus I801 adapter at efa0) offers quick, byte, byte data, word "
                 "data, block data, I2C block, PEC but not plain I2C transfers"}),
    [](const auto& info) { return std::string(info.param.name); });

// The address 50H is claimed by a driver and the adapter is not forced, so an erase and a read
// must both fail before any transfer, and the chip keeps its bytes.
TEST(ClaimedAddress, IsNeitherWrittenNorReadWithoutForce) {
    FakeI2cDev kernel;
    auto& fitted = kernel.buses[0].fitEeprom(CORVANE_24C256);
    kernel.buses[0].claimed = {0x50};
    const auto before = fitted.memory;
    LinuxI2cAdapter bus(0, false, kernel);
    eeprom::Connection open(bus, 0);
    eeprom::Eeprom eeprom(bus, 0, chip(CORVANE_24C256));
    // Writing first, then reading, on the same connection: after the first refusal the second
    // operation must be refused the same way.
    for (const bool writing : {true, false}) {
        try {
            if (writing)
                eeprom.erase();
            else
                eeprom.read(0, 16);
            FAIL() << "a claimed address was used";
        } catch (const EepromError& e) {
            EXPECT_EQ(e.cause(), Cause::LibraryError) << e.what();
            EXPECT_NE(std::string(e.what()).find("is in use by a kernel driver; it is left alone "
                                                 "unless forced (--force)"),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_TRUE(kernel.transfers.empty());
    EXPECT_EQ(fitted.memory, before);
}

TEST(BusGone, DuringWorkIsUnplugged) {
    FakeI2cDev kernel;
    kernel.buses[0].fitEeprom(CORVANE_24C256);
    LinuxI2cAdapter bus(0, false, kernel);
    eeprom::Connection open(bus, 0);
    eeprom::Eeprom eeprom(bus, 0, chip(CORVANE_24C256));
    eeprom::Progress progress;
    // Once the progress report reaches 4096 bytes the device file is removed, as if the bus
    // vanished mid-read; the next transfer finds it gone.
    progress.report = [&](uint64_t done, uint64_t) {
        if (done >= 4096)
            kernel.buses[0].deviceFile = false; // the USB bridge pulled out
    };
    try {
        eeprom.read(0, 32768, progress);
        FAIL() << "read from a bus that went away";
    } catch (const EepromError& e) {
        EXPECT_EQ(e.cause(), Cause::Unplugged) << e.what();
        EXPECT_NE(std::string(e.what()).find("/dev/i2c-0 has gone away"), std::string::npos)
            << e.what();
        // done() holds the bytes read before the loss, 4096 here, so a caller knows how far the
        // read got.
        EXPECT_EQ(e.done(), 4096u);
    }
}

} // namespace
} // namespace parvex::i2cdev
