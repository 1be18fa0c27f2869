// SPDX-License-Identifier: MIT
// The adapter's I2C transactions.
#include "I2cMaster.h"

#include <algorithm>

namespace corvanex::sim::i2c {
namespace {

bool failWithStop(I2cBus& bus) {
    bus.stop();
    return false;
}

void readInto(I2cBus& bus, uint8_t* out, uint32_t length) {
    // The master acknowledges every byte but the last.
    for (uint32_t i = 0; i < length; ++i)
        out[i] = bus.read(i + 1 < length);
}

// The 8-bit device address for a write of `address` in the requested type's framing.
uint8_t eepromDevice8(const ChipType& type, uint32_t address) {
    const uint32_t block = (address >> (8 * type.addressBytes)) & ((1u << type.blockBits) - 1);
    return static_cast<uint8_t>((eepromBaseAddress | block) << 1);
}

// The cell address bytes of `address`, after its device address.
bool sendCellAddress(I2cBus& bus, const ChipType& type, uint32_t address) {
    if (type.addressBytes == 2 && !bus.write(static_cast<uint8_t>(address >> 8)))
        return false;
    return bus.write(static_cast<uint8_t>(address));
}

// The write cycle begun by the stop just sent is over once the device acknowledges
// its address again; the stop after that ends the poll.
bool awaitWriteCycle(I2cBus& bus, uint8_t device8, std::chrono::nanoseconds limit) {
    const bool ready = pollForAcknowledge(bus, device8, limit);
    bus.stop();
    return ready;
}

} // namespace

bool pollForAcknowledge(I2cBus& bus, uint8_t device8, std::chrono::nanoseconds limit) {
    const auto begin = bus.elapsed();
    for (;;) {
        bus.start(); // a repeated start after the first try
        if (bus.write(device8))
            return true;
        if (bus.clockHz() == 0 || bus.elapsed() - begin >= limit)
            return false;
    }
}

bool readEeprom(I2cBus& bus, const ChipType& requested, uint32_t start, uint32_t length,
                uint8_t* out) {
    if (start >= requested.capacity)
        return false;
    if (length == 0)
        return true;
    const uint8_t device8 = eepromDevice8(requested, start);
    bus.start();
    if (!bus.write(device8) || !sendCellAddress(bus, requested, start))
        return failWithStop(bus);
    bus.start();
    if (!bus.write(device8 | 1))
        return failWithStop(bus);
    readInto(bus, out, length);
    bus.stop();
    return true;
}

bool writeEeprom(I2cBus& bus, const ChipType& requested, uint32_t start, uint32_t length,
                 const uint8_t* data, std::chrono::nanoseconds pollLimit) {
    if (start >= requested.capacity || length > requested.capacity - start)
        return false;
    if (length == 0)
        return true;
    uint32_t done = 0;
    uint8_t device8 = 0;
    while (done < length) {
        const uint32_t address = start + done;
        const uint32_t room = requested.pageSize - address % requested.pageSize;
        const uint32_t chunk = std::min(room, length - done);
        device8 = eepromDevice8(requested, address);
        // The poll's acknowledged address begins the page write: the chip is still busy
        // with the page before, or with a write made before this call.
        if (!pollForAcknowledge(bus, device8, pollLimit) ||
            !sendCellAddress(bus, requested, address))
            return failWithStop(bus);
        for (uint32_t i = 0; i < chunk; ++i)
            if (!bus.write(data[done + i]))
                return failWithStop(bus);
        bus.stop(); // the chip writes the page now
        done += chunk;
    }
    return awaitWriteCycle(bus, device8, pollLimit);
}

bool readByte(I2cBus& bus, uint8_t device7, uint8_t cell, uint8_t& out) {
    if (device7 > 0x7F)
        return false;
    bus.start();
    if (!bus.write(static_cast<uint8_t>(device7 << 1)) || !bus.write(cell))
        return failWithStop(bus);
    bus.start();
    if (!bus.write(static_cast<uint8_t>(device7 << 1 | 1)))
        return failWithStop(bus);
    out = bus.read(false); // one byte: the last, refused
    bus.stop();
    return true;
}

bool writeByte(I2cBus& bus, uint8_t device7, uint8_t cell, uint8_t value,
               std::chrono::nanoseconds pollLimit) {
    if (device7 > 0x7F)
        return false;
    const auto device8 = static_cast<uint8_t>(device7 << 1);
    bus.start();
    if (!bus.write(device8) || !bus.write(cell) || !bus.write(value))
        return failWithStop(bus);
    bus.stop();
    return awaitWriteCycle(bus, device8, pollLimit);
}

bool stream(I2cBus& bus, uint32_t writeLength, const uint8_t* writeBuffer, uint32_t readLength,
            uint8_t* readBuffer) {
    if (writeLength == 0 && readLength == 0)
        return true;
    if (writeLength > 1 && (writeBuffer[0] & 1))
        return false;
    bus.start();
    if (writeLength > 0) {
        for (uint32_t i = 0; i < writeLength; ++i)
            if (!bus.write(writeBuffer[i]))
                return failWithStop(bus);
        if (readLength > 0 && !(writeBuffer[0] & 1)) {
            bus.start();
            if (!bus.write(writeBuffer[0] | 1))
                return failWithStop(bus);
        }
    }
    readInto(bus, readBuffer, readLength);
    bus.stop();
    return true;
}

} // namespace corvanex::sim::i2c
