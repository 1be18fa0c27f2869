// SPDX-License-Identifier: MIT
// The adapter's I2C transactions.
#include "I2cMaster.h"

#include <algorithm>

namespace corvanex::sim::i2c {
namespace {

// Ends the transaction so that every device sees the stop and the bus is idle again.
bool failWithStop(I2cBus& bus) {
    bus.stop();
    return false;
}

void readInto(I2cBus& bus, uint8_t* out, uint32_t length) {
    // The master acknowledges every byte but the last; the chip model needs no ack bit.
    for (uint32_t i = 0; i < length; ++i)
        out[i] = bus.read();
}

// Device address (8-bit, write) and cell address bytes of `address` in the requested
// type's framing.
bool sendEepromAddress(I2cBus& bus, const ChipType& type, uint32_t address, uint8_t& device8) {
    // Address bits above the cell address bytes go into the device address's block bits: with one
    // address byte and three block bits, address 5A3H gives block 5 and cell byte A3H.
    const uint32_t block = (address >> (8 * type.addressBytes)) & ((1u << type.blockBits) - 1);
    device8 = static_cast<uint8_t>((eepromBaseAddress | block) << 1);
    if (!bus.write(device8))
        return false;
    // Two-byte types take the high cell byte first.
    if (type.addressBytes == 2 && !bus.write(static_cast<uint8_t>(address >> 8)))
        return false;
    return bus.write(static_cast<uint8_t>(address));
}

} // namespace

// A random read: the address is sent as a write to set the chip's counter, then a repeated start
// turns the transfer into a read.
bool readEeprom(I2cBus& bus, const ChipType& requested, uint32_t start, uint32_t length,
                uint8_t* out) {
    if (start >= requested.capacity)
        return false;
    if (length == 0)
        return true;
    uint8_t device8 = 0;
    bus.start();
    if (!sendEepromAddress(bus, requested, start, device8))
        return failWithStop(bus);
    bus.start();
    if (!bus.write(device8 | 1))
        return failWithStop(bus);
    readInto(bus, out, length);
    bus.stop();
    return true;
}

bool writeEeprom(I2cBus& bus, const ChipType& requested, uint32_t start, uint32_t length,
                 const uint8_t* data) {
    // Written as length > capacity - start so that start + length cannot overflow.
    if (start >= requested.capacity || length > requested.capacity - start)
        return false;
    uint32_t done = 0;
    while (done < length) {
        const uint32_t address = start + done;
        // With 16-byte pages and address 1CH, room is 4, so a transfer never runs past the end of
        // a page.
        const uint32_t room = requested.pageSize - address % requested.pageSize;
        const uint32_t chunk = std::min(room, length - done);
        uint8_t device8 = 0;
        bus.start();
        if (!sendEepromAddress(bus, requested, address, device8))
            return failWithStop(bus);
        for (uint32_t i = 0; i < chunk; ++i)
            if (!bus.write(data[done + i]))
                return failWithStop(bus);
        // One stop per page, so the bus counts one write cycle for each.
        bus.stop(); // the chip writes the page now
        done += chunk;
    }
    return true;
}

bool readByte(I2cBus& bus, uint8_t device7, uint8_t cell, uint8_t& out) {
    // A larger value would lose its top bit in the shift to the 8-bit address.
    if (device7 > 0x7F)
        return false;
    bus.start();
    if (!bus.write(static_cast<uint8_t>(device7 << 1)) || !bus.write(cell))
        return failWithStop(bus);
    bus.start();
    if (!bus.write(static_cast<uint8_t>(device7 << 1 | 1)))
        return failWithStop(bus);
    out = bus.read();
    bus.stop();
    return true;
}

bool writeByte(I2cBus& bus, uint8_t device7, uint8_t cell, uint8_t value) {
    if (device7 > 0x7F)
        return false;
    bus.start();
    if (!bus.write(static_cast<uint8_t>(device7 << 1)) || !bus.write(cell) || !bus.write(value))
        return failWithStop(bus);
    bus.stop();
    return true;
}

// The first byte of writeBuffer is the 8-bit device address with its read bit.
bool stream(I2cBus& bus, uint32_t writeLength, const uint8_t* writeBuffer, uint32_t readLength,
            uint8_t* readBuffer) {
    if (writeLength == 0 && readLength == 0)
        return true;
    // A read address cannot be followed by bytes to write.
    if (writeLength > 1 && (writeBuffer[0] & 1))
        return false;
    bus.start();
    if (writeLength > 0) {
        for (uint32_t i = 0; i < writeLength; ++i)
            if (!bus.write(writeBuffer[i]))
                return failWithStop(bus);
        // After a write address, a repeated start with the read bit set turns the transfer around;
        // a read address sent alone is read from at once.
        if (readLength > 0 && !(writeBuffer[0] & 1)) {
            bus.start();
            if (!bus.write(writeBuffer[0] | 1))
                return failWithStop(bus);
        }
    }
    // With readLength 0 nothing is read, and only the stop follows.
    readInto(bus, readBuffer, readLength);
    bus.stop();
    return true;
}

} // namespace corvanex::sim::i2c
