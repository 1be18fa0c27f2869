// SPDX-License-Identifier: MIT
// A fake i2c-dev for the bus's tests, with the kernel's rules: a message over 8192 bytes or
// more than 42 messages refused with EINVAL, the controller's own errno for a missing
// acknowledge, EBUSY on I2C_SLAVE for an address a driver holds, EACCES, a missing bus,
// the functionality bits; and 24-series EEPROMs on the bus, modelled byte by byte.
#pragma once

#include "EepromTypes.h"
#include "LinuxCalls.h"

#include <cerrno>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace parvex::i2cdev::testing {

// What a device sees of the bus.
class FakeDevice {
public:
    virtual ~FakeDevice() = default;
    // A start (or repeated start) with this device's address: whether it acknowledges.
    virtual bool start(uint8_t device7, bool read) = 0;
    virtual bool write(uint8_t byte) = 0; // whether acknowledged
    virtual uint8_t read() = 0;
    virtual void stop() = 0;
};

// A 24-series chip: block bits in the device address, one or two address bytes, a page
// write that wraps within its page at the stop, and an address counter.
class FakeEeprom : public FakeDevice {
public:
    explicit FakeEeprom(const corvane::ChipType& type);

    std::vector<uint8_t> memory;
    int busyStarts = 0;       // starts still refused by the write cycle under way
    int writeCycleStarts = 0; // the starts each write cycle refuses
    int refuseDataByte = -1;  // the data byte of every write to refuse (NAK), or -1
    int pageWrites = 0;

    bool start(uint8_t device7, bool read) override;
    bool write(uint8_t byte) override;
    uint8_t read() override;
    void stop() override;

private:
    corvane::ChipType type_;
    uint32_t counter_ = 0;
    uint32_t block_ = 0;
    uint32_t cell_ = 0;
    int addressBytesSeen_ = 0;
    bool writing_ = false;
    std::vector<uint8_t> pending_;
};

struct FakeBus {
    std::string name = "21a0000.i2c";
    unsigned long functions = 0x0fff0009; // i.MX and Aspeed, as measured
    int nakError = ETIMEDOUT;             // i.MX
    bool deviceFile = true;               // i2c-dev made /dev/i2c-N
    bool accessible = true;
    std::string group = "i2c";
    bool groupMayUse = true;
    std::set<uint8_t> claimed;
    std::map<uint8_t, std::shared_ptr<FakeDevice>> devices;

    // Fits a chip of the library's type number at 50H (and its blocks); returns it.
    FakeEeprom& fitEeprom(int libraryType);
};

struct FakeMessage {
    uint8_t device7;
    bool read;
    uint32_t length;
    bool operator==(const FakeMessage&) const = default;
};

class FakeI2cDev : public LinuxCalls {
public:
    std::map<int, FakeBus> buses;
    std::vector<std::vector<FakeMessage>> transfers; // every I2C_RDWR that reached the bus
    int openFiles = 0;
    int pauses = 0;
    std::chrono::steady_clock::time_point clock{};

    int open(const std::string& path) override;
    void close(int fd) override;
    int functionality(int fd, unsigned long& bits) override;
    int useAddress(int fd, uint8_t device7, bool force) override;
    int transfer(int fd, i2c_msg* messages, uint32_t count) override;
    std::optional<std::string> readText(const std::string& path) override;
    std::vector<std::string> entries(const std::string& folder) override;
    bool exists(const std::string& path) override;
    std::optional<Owner> ownerOf(const std::string& path) override;
    std::chrono::steady_clock::time_point now() override { return clock; }
    void pause(std::chrono::microseconds duration) override {
        ++pauses;
        clock += duration;
    }

    // Bytes written to the bus (every write message's bytes), for "untouched" checks.
    uint64_t bytesWritten() const;

private:
    FakeBus* busOf(int fd);
    int deliver(FakeBus& bus, i2c_msg& message, bool& anyStarted);
    std::map<int, int> files_; // descriptor to bus number
    int nextFd_ = 3;
    uint64_t bytesWritten_ = 0;
};

} // namespace parvex::i2cdev::testing
