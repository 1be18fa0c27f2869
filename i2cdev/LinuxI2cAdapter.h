// SPDX-License-Identifier: MIT
// The adapter's interface over a Linux I2C bus, /dev/i2c-N (the kernel's i2c-dev): the
// engine and the tools work on any controller Linux drives as they work on the adapter.
//
//     LinuxI2cAdapter bus(1);                            // /dev/i2c-1
//     parvex::eeprom::Connection open(bus, 0);           // opens it; the index is unused
//     parvex::eeprom::Eeprom chip(bus, 0, *findChipType("24C256"));
//
// How the library's operations become messages of I2C_RDWR:
// - a stream transfer is one write message, then a read message after a repeated start;
//   a first byte with the read bit is a read alone, the first byte alone a zero-length
//   write (an address probe). Reads over 8192 bytes, the kernel's limit for one message,
//   go on in further read messages, each a repeated start: an EEPROM reads on from its
//   counter. A write message over 8192 bytes is refused.
// - EEPROM block reads and writes are framed for the chip type as the adapter frames them
//   (block bits in the device address, one or two cell address bytes); writes go page by
//   page, and after each page the chip is polled until it acknowledges again, for at most
//   25 ms as the kernel's at24 driver waits. A page refused while the chip is busy is
//   written once more after the poll.
// - the single-byte write polls after it, as the adapter's does.
// - an address a kernel driver has claimed (EBUSY on I2C_SLAVE) is not used at all unless
//   the bus was made with `force` (I2C_SLAVE_FORCE), as i2c-tools' -f.
// - EPP and MEM fail: a Linux I2C bus has no parallel port. Plug events are not sent.
// lastFailure() says why a call failed, from errno. Calls from several threads take turns.
#pragma once

#include "Adapter.h"
#include "BusDiagnostics.h"
#include "EepromTypes.h"
#include "LinuxCalls.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

struct i2c_msg;

namespace parvex::i2cdev {

// The longest message i2c-dev takes, and the most messages in one I2C_RDWR.
inline constexpr uint32_t maxMessageLength = 8192;
inline constexpr uint32_t maxMessages = 42;
// How long a write waits for the chip's acknowledge after a page: at24's write_timeout.
inline constexpr std::chrono::milliseconds writeTimeout{25};

class LinuxI2cAdapter : public Adapter, public BusDiagnostics {
public:
    explicit LinuxI2cAdapter(int bus, bool force = false, LinuxCalls& calls = linuxCalls());
    ~LinuxI2cAdapter() override;
    LinuxI2cAdapter(const LinuxI2cAdapter&) = delete;
    LinuxI2cAdapter& operator=(const LinuxI2cAdapter&) = delete;

    int bus() const { return bus_; }
    std::string path() const;

    // Messages as i2ctransfer makes them, in one I2C_RDWR: a repeated start before each
    // but the first, a stop after the last. A read message's bytes are sized to its length
    // and filled. At most 42 messages of at most 8192 bytes each.
    struct Message {
        uint8_t device7 = 0;
        bool read = false;
        std::vector<uint8_t> bytes;
    };
    bool transferMessages(std::vector<Message>& messages);

    BusFailure lastFailure() const override {
        const std::lock_guard<std::mutex> lock(mutex_);
        return last_;
    }
    ProbeAnswer probe(uint8_t device7) override;
    std::string busName() const override;

    CorvaneHandle Corvane_OpenDevice(uint32_t devIndex) override;
    void Corvane_CloseDevice(uint32_t devIndex) override;
    CorvaneBool Corvane_SetDeviceNotify(uint32_t devIndex, const char* deviceId,
                                        CorvaneNotifyRoutine routine) override;
    CorvaneBool Corvane_ReadI2C(uint32_t devIndex, uint8_t deviceAddress, uint8_t cellAddress,
                                uint8_t* outByte) override;
    CorvaneBool Corvane_WriteI2C(uint32_t devIndex, uint8_t deviceAddress, uint8_t cellAddress,
                                 uint8_t byte) override;
    CorvaneBool Corvane_StreamI2C(uint32_t devIndex, uint32_t writeLength,
                                  const uint8_t* writeBuffer, uint32_t readLength,
                                  uint8_t* readBuffer) override;
    CorvaneBool Corvane_ReadEEPROM(uint32_t devIndex, uint32_t eepromType, uint32_t startAddress,
                                   uint32_t length, uint8_t* buffer) override;
    CorvaneBool Corvane_WriteEEPROM(uint32_t devIndex, uint32_t eepromType, uint32_t startAddress,
                                    uint32_t length, const uint8_t* buffer) override;
    CorvaneBool Corvane_EppReadData(uint32_t devIndex, uint8_t* buffer, uint32_t* length) override;
    CorvaneBool Corvane_EppWriteData(uint32_t devIndex, const uint8_t* buffer,
                                     uint32_t* length) override;
    CorvaneBool Corvane_EppReadAddr(uint32_t devIndex, uint8_t* buffer, uint32_t* length) override;
    CorvaneBool Corvane_EppWriteAddr(uint32_t devIndex, const uint8_t* buffer,
                                     uint32_t* length) override;
    CorvaneBool Corvane_MemReadAddr0(uint32_t devIndex, uint8_t* buffer, uint32_t* length) override;
    CorvaneBool Corvane_MemWriteAddr0(uint32_t devIndex, const uint8_t* buffer,
                                      uint32_t* length) override;
    CorvaneBool Corvane_MemReadAddr1(uint32_t devIndex, uint8_t* buffer, uint32_t* length) override;
    CorvaneBool Corvane_MemWriteAddr1(uint32_t devIndex, const uint8_t* buffer,
                                      uint32_t* length) override;

private:
    bool open();
    bool openFailed(int error);
    bool succeed();
    bool fail(BusFault fault, int error, uint8_t device7, const std::string& message);
    // The type of an EEPROM block call, once the range lies within it; nullptr (the failure
    // set) for an unknown type or a `what` ("read", "write") past its end.
    const corvane::ChipType* blockType(uint32_t eepromType, uint32_t startAddress, uint32_t length,
                                       const char* what);
    bool noParallelPort(uint32_t* length);
    // Sends the messages, at most 42 to an ioctl, after checking that no driver claims
    // their addresses.
    bool send(std::vector<i2c_msg>& messages);
    bool useAddress(uint8_t device7);
    // Read messages of at most 8192 bytes each into `out`.
    static void appendReads(std::vector<i2c_msg>& messages, uint8_t device7, uint8_t* out,
                            uint32_t length);
    // One address probe: a one-byte read, or a zero-length write.
    bool touch(uint8_t device7, bool read);
    bool canSendAddressAlone() const;
    // Polls `device7` until it acknowledges, for at most writeTimeout.
    bool awaitAcknowledge(uint8_t device7);
    bool writePage(uint8_t device7, const std::vector<uint8_t>& message);

    LinuxCalls& calls_;
    int bus_;
    bool force_;
    int fd_ = -1;
    unsigned long functions_ = 0;
    bool lost_ = false; // was open, then went away
    BusFailure last_;
    // Each public call holds it: a second thread (a Python script's) waits for the first.
    mutable std::mutex mutex_;
};

} // namespace parvex::i2cdev
