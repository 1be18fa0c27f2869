// SPDX-License-Identifier: MIT
// The detection's bus operations through the library's stream and single-byte calls.
#include "DetectBus.h"

#include "EepromError.h"
#include "Failures.h"
#include "Numbers.h"

#include <chrono>
#include <thread>

namespace parvex::eeprom::detail {

using toolbox::hexAddress;

// Hooked in at the start of every read and write, but not of acknowledges(), so polling never
// stops. While holdCancel(true) is in force a stop is not thrown here; it waits for the first read
// or write after the hold is lifted. With no cancelled callback set, nothing is ever thrown.
void DetectBus::checkCancel() {
    if (!cancelHeld_ && progress_.cancelled && progress_.cancelled())
        throw EepromError(Cause::Cancelled, Phase::Detect, "the detection was stopped");
}

// Reached only after a transfer has failed, and it always throws. It first tries to reopen the
// adapter, to tell an unplugged adapter apart. Then it asks the device again. If the device still
// acknowledges, the fault is put on the library.
void DetectBus::fail(uint8_t device7, const char* what) {
    if (adapter_.Corvane_OpenDevice(device_) == CORVANE_INVALID_HANDLE)
        throw EepromError(Cause::Unplugged, Phase::Detect,
                          std::string(what) + " failed: the adapter (device " +
                              toolbox::hexIndex(device_) + ") is unplugged or cannot be opened");
    // The library tells a device's NAK from a failed transfer no better than by its
    // answer to the next one: both are named.
    if (!answers(adapter_, device_, device7))
        throw EepromError(Cause::NoDevice, Phase::Detect,
                          std::string(what) + " failed: nothing acknowledges " +
                              hexAddress(device7) + " any more (NAK), or the transfers failed");
    throw EepromError(Cause::LibraryError, Phase::Detect,
                      std::string(what) + " failed in the library; the chip answers at " +
                          hexAddress(device7));
}

// Only the device address byte is counted, once per call, whatever `attempts` is.
bool DetectBus::acknowledges(uint8_t device7, int attempts) {
    bytes_ += 1;
    return answers(adapter_, device_, device7, attempts);
}

std::vector<uint8_t> DetectBus::read(uint8_t device7, const uint8_t* out, uint32_t outLength,
                                     uint32_t length) {
    checkCancel();
    std::vector<uint8_t> in(length);
    // Two attempts, with a 3 ms pause after the first only. Every attempt is counted on the wire:
    // a read1 of 8 bytes adds 1 + 2 + 8 = 11 each time, so 22 when it is retried.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bytes_ += 1 + outLength + length;
        if (adapter_.Corvane_StreamI2C(device_, outLength, out, length, in.data()))
            return in;
        // A chip still busy with a write cycle, or a hiccup on the bus: once more.
        if (attempt == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // fail() is [[noreturn]], so the missing return after the loop is never reached.
    fail(device7, "a read");
}

std::vector<uint8_t> DetectBus::read1(uint8_t device7, uint8_t cell, uint32_t length) {
    // The first byte sent is the 7-bit address shifted left with the low bit clear, followed by
    // the single cell byte.
    const uint8_t out[2] = {static_cast<uint8_t>(device7 << 1), cell};
    return read(device7, out, 2, length);
}

std::vector<uint8_t> DetectBus::read2(uint8_t device7, uint16_t address, uint32_t length) {
    // High address byte first: address 1234H goes out as 12H, then 34H.
    const uint8_t out[3] = {static_cast<uint8_t>(device7 << 1), static_cast<uint8_t>(address >> 8),
                            static_cast<uint8_t>(address)};
    return read(device7, out, 3, length);
}

void DetectBus::awaitWriteCycle(uint8_t device7) {
    // The chip answers no start during its write cycle (5 ms on most parts).
    for (int i = 0; i < 50; ++i) {
        // Polls up to 50 times with 1 ms sleeps in between. Each poll adds one byte to the count.
        // Running out of polls is reported as a failure of this wait.
        if (acknowledges(device7))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fail(device7, "waiting for a probe byte's write cycle");
}

void DetectBus::write1(uint8_t device7, uint8_t cell, uint8_t value) {
    checkCancel();
    const uint8_t out[3] = {static_cast<uint8_t>(device7 << 1), cell, value};
    bytes_ += 3;
    // A write with nothing to read back. The write cycle is awaited afterwards, so the read that
    // follows sees the new byte rather than a chip that does not answer.
    if (!adapter_.Corvane_StreamI2C(device_, 3, out, 0, nullptr))
        fail(device7, "a probe write");
    awaitWriteCycle(device7);
}

void DetectBus::write2(uint8_t device7, uint16_t address, uint8_t value) {
    checkCancel();
    const uint8_t out[4] = {static_cast<uint8_t>(device7 << 1), static_cast<uint8_t>(address >> 8),
                            static_cast<uint8_t>(address), value};
    bytes_ += 4;
    if (!adapter_.Corvane_StreamI2C(device_, 4, out, 0, nullptr))
        fail(device7, "a probe write");
    awaitWriteCycle(device7);
}

} // namespace parvex::eeprom::detail
