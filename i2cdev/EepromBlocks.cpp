// SPDX-License-Identifier: MIT
// The EEPROM block operations on a Linux bus: framing by chip type, reads split at the
// kernel's message limit, page writes with the acknowledge polling after each page.
#include "LinuxI2cAdapter.h"

#include "EepromTypes.h"
#include "Numbers.h"

#include <algorithm>
#include <cerrno>
#include <linux/i2c.h>

namespace parvex::i2cdev {

using toolbox::hexAddress;

namespace {

// One unit's addressing: the 7-bit device address carrying the high address bits, and the one or
// two cell bytes sent before the data.
struct Framing {
    uint8_t device7;
    std::vector<uint8_t> cell; // the address bytes after the device address
};

// The device address with the chip's block bits, and the cell address bytes.
Framing frame(const corvane::ChipType& type, uint32_t address) {
    // Address bits above the cell bytes pick the block, which is ORed into the base device
    // address. With one address byte and three block bits, 0x2A5 gives block 2 and cell byte 0xA5.
    const int shift = 8 * type.addressBytes;
    const uint32_t block = (address >> shift) & ((1u << type.blockBits) - 1);
    Framing f{static_cast<uint8_t>(corvane::eepromBaseAddress | block), {}};
    if (type.addressBytes == 2)
        f.cell.push_back(static_cast<uint8_t>(address >> 8));
    f.cell.push_back(static_cast<uint8_t>(address));
    return f;
}

// The end of the run from `address` that stays within one unit of `size` bytes.
uint64_t unitEnd(uint64_t address, uint64_t end, uint64_t size) {
    // Rounds up to the next multiple of size, capped at end. Address 0x1E, end 0x40 and size 16
    // give 0x20.
    return std::min(end, (address / size + 1) * size);
}

} // namespace

// Polls with touch under the caller's lock until the chip answers, pausing 1 ms between tries. Any
// fault but NoAcknowledge ends it at once. The deadline is tested against the time a failed try
// began, so the last try starts at or after the deadline.
bool LinuxI2cAdapter::awaitAcknowledge(uint8_t device7) {
    const auto deadline = calls_.now() + writeTimeout;
    // Without SMBus quick the address cannot be sent alone, so a one-byte read serves as the poll.
    const bool read = !canSendAddressAlone();
    for (;;) {
        const auto tried = calls_.now();
        if (touch(device7, read))
            return true;
        if (last_.fault != BusFault::NoAcknowledge)
            return false;
        if (tried >= deadline)
            return fail(BusFault::NoAcknowledge, last_.error, device7,
                        hexAddress(device7) + " on " + busName() + " did not acknowledge within " +
                            std::to_string(writeTimeout.count()) +
                            " ms after a write, the longest a write cycle may take");
        calls_.pause(std::chrono::milliseconds(1));
    }
}

bool LinuxI2cAdapter::writePage(uint8_t device7, const std::vector<uint8_t>& message) {
    // i2c_msg takes a non-const buffer, so the page is copied before the kernel gets it.
    std::vector<uint8_t> bytes = message;
    std::vector<i2c_msg> page{{device7, 0, static_cast<uint16_t>(bytes.size()), bytes.data()}};
    if (send(page))
        return awaitAcknowledge(device7);
    // A chip still in the write cycle of an earlier write refuses its address: once it
    // answers again, the page is written once more.
    if (last_.fault != BusFault::NoAcknowledge || !awaitAcknowledge(device7))
        return false;
    return send(page) && awaitAcknowledge(device7);
}

const corvane::ChipType* LinuxI2cAdapter::blockType(uint32_t eepromType, uint32_t startAddress,
                                                    uint32_t length, const char* what) {
    if (eepromType >= corvane::chipTypeCount) {
        // Both refusals record NotSupported with EINVAL and return nullptr. The caller then
        // returns false with last_ holding the reason.
        fail(BusFault::NotSupported, EINVAL, 0, "no EEPROM type " + std::to_string(eepromType));
        return nullptr;
    }
    const corvane::ChipType& type = corvane::chipTypes()[eepromType];
    // The sum is taken in 64 bits so that a start near 0xFFFFFFFF plus a length cannot wrap below
    // the capacity.
    if (uint64_t(startAddress) + length > type.capacity) {
        fail(BusFault::NotSupported, EINVAL, 0,
             std::string("a ") + what + " past the end of the " + std::string(type.name));
        return nullptr;
    }
    return &type;
}

CorvaneBool LinuxI2cAdapter::Corvane_ReadEEPROM(uint32_t, uint32_t eepromType,
                                                uint32_t startAddress, uint32_t length,
                                                uint8_t* buffer) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const corvane::ChipType* known = blockType(eepromType, startAddress, length, "read");
    if (!known)
        return false;
    const corvane::ChipType& type = *known;
    const uint64_t end = uint64_t(startAddress) + length;
    // The cell bytes reach only 256 (one byte) or 65536 (two bytes) cells, so a read does not run
    // across that boundary. Each unit gets its own device address with its block bits; with one
    // byte, 0xF0 to 0x110 reads as 0xF0 to 0x100, then 0x100 to 0x110.
    const uint64_t block = uint64_t(1) << (8 * type.addressBytes);
    for (uint64_t a = startAddress; a < end;) {
        const uint64_t b = unitEnd(a, end, block);
        Framing f = frame(type, static_cast<uint32_t>(a));
        std::vector<i2c_msg> messages{
            {f.device7, 0, static_cast<uint16_t>(f.cell.size()), f.cell.data()}};
        // Each unit is one transfer: a write of the cell address, then the reads appendReads
        // splits, joined by repeated starts. A length of 0 skips the loop and succeeds.
        appendReads(messages, f.device7, buffer + (a - startAddress), static_cast<uint32_t>(b - a));
        if (!send(messages))
            return false;
        a = b;
    }
    return succeed();
}

CorvaneBool LinuxI2cAdapter::Corvane_WriteEEPROM(uint32_t, uint32_t eepromType,
                                                 uint32_t startAddress, uint32_t length,
                                                 const uint8_t* buffer) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const corvane::ChipType* known = blockType(eepromType, startAddress, length, "write");
    if (!known)
        return false;
    const corvane::ChipType& type = *known;
    const uint64_t end = uint64_t(startAddress) + length;
    for (uint64_t a = startAddress; a < end;) {
        // Each write stays within one page. With 16-byte pages, 4 bytes from 0x1E go as 0x1E to
        // 0x1F, then 0x20 to 0x21.
        const uint64_t b = unitEnd(a, end, type.pageSize);
        Framing f = frame(type, static_cast<uint32_t>(a));
        std::vector<uint8_t> message = f.cell;
        message.insert(message.end(), buffer + (a - startAddress), buffer + (b - startAddress));
        // A failing page stops the write there; the pages before it stay written.
        if (!writePage(f.device7, message))
            return false;
        a = b;
    }
    return succeed();
}

} // namespace parvex::i2cdev
