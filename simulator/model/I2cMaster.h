// SPDX-License-Identifier: MIT
// The adapter's I2C operations, as the bus transactions a master makes for them. Each
// returns false when a byte it sent was not acknowledged (it then ends the transaction
// with a stop) or when it refuses the request before touching the bus.
#pragma once

#include "ChipTypes.h"
#include "I2cBus.h"

#include <chrono>
#include <cstdint>

namespace corvanex::sim::i2c {

// How long a write polls for the chip's acknowledge before it gives up, in bus time.
inline constexpr std::chrono::milliseconds defaultPollLimit{20};

// Start, then the device address for a write, repeated (without a stop) until a device
// acknowledges it: the master's wait for a chip's write cycle. Gives up once `limit`
// of bus time has passed; on a bus without a clock after the first try, as nothing can
// change there. Leaves the transaction open either way.
bool pollForAcknowledge(I2cBus& bus, uint8_t device8, std::chrono::nanoseconds limit);

// Block reads and writes framed for the requested chip type: its block bits in the
// device address, its one or two address bytes, and for a write one transaction per
// page of that type. A start address outside the requested type, or a write that runs
// past its end, is refused; a read may run past the end, where the chip rolls over.
// A write polls for the acknowledge before each page and after the last, so the chip has
// finished writing when it returns true.
bool readEeprom(I2cBus& bus, const ChipType& requested, uint32_t start, uint32_t length,
                uint8_t* out);
bool writeEeprom(I2cBus& bus, const ChipType& requested, uint32_t start, uint32_t length,
                 const uint8_t* data, std::chrono::nanoseconds pollLimit = defaultPollLimit);

// One byte at a one-byte cell address of the 7-bit device address; a device address
// above 7FH is refused. The write polls for the acknowledge after its stop, as the block
// write does.
bool readByte(I2cBus& bus, uint8_t device7, uint8_t cell, uint8_t& out);
bool writeByte(I2cBus& bus, uint8_t device7, uint8_t cell, uint8_t value,
               std::chrono::nanoseconds pollLimit = defaultPollLimit);

// The write bytes as given, the first one being the 8-bit device address with its R/W
// bit; then, when readLength > 0, a repeated start, that address with R/W = 1 and the
// reads. A first byte with R/W = 1 is a read already: the reads follow it at once, and
// further write bytes are refused (the device drives SDA). With no write bytes nobody is
// addressed: the reads clock in the pulled-up SDA, FFH each, and nothing can fail. No
// polling: a chip written to is left in its write cycle for whatever comes next.
bool stream(I2cBus& bus, uint32_t writeLength, const uint8_t* writeBuffer, uint32_t readLength,
            uint8_t* readBuffer);

} // namespace corvanex::sim::i2c
