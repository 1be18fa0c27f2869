// SPDX-License-Identifier: MIT
// The engine's error, its names, and the probes after a failure that find its cause.
#include "Failures.h"

#include "BusDiagnostics.h"
#include "Numbers.h"

#include <chrono>
#include <thread>

namespace parvex::eeprom {

using toolbox::hexAddress;

// Maps each Phase to the name used in messages and JSON. Every enumerator returns inside the
// switch, so the empty string after it is reached only by a value outside the enumeration.
const char* phaseName(Phase phase) {
    switch (phase) {
    case Phase::Open:
        return "open";
    case Phase::Read:
        return "read";
    case Phase::Write:
        return "write";
    case Phase::Verify:
        return "verify";
    case Phase::BlankCheck:
        return "blank-check";
    case Phase::Detect:
        return "detect";
    case Phase::Scan:
        return "scan";
    }
    return "";
}

// Same scheme as phaseName for the causes: each enumerator returns its name inside the switch, and
// only an out-of-range value reaches the empty string.
const char* causeName(Cause cause) {
    switch (cause) {
    case Cause::Cancelled:
        return "cancelled";
    case Cause::Unplugged:
        return "unplugged";
    case Cause::NoDevice:
        return "no-device";
    case Cause::DataNak:
        return "data-nak";
    case Cause::LibraryError:
        return "library-error";
    case Cause::Mismatch:
        return "mismatch";
    }
    return "";
}

// The message becomes what(). Address, done and total default to 0, so an error raised outside any
// chunk (an open, a cancel) carries zeros there.
EepromError::EepromError(Cause cause, Phase phase, const std::string& message, uint64_t address,
                         uint64_t done, uint64_t total)
    : std::runtime_error(message), cause_(cause), phase_(phase), address_(address), done_(done),
      total_(total) {}

namespace detail {

namespace {

// "reading", "writing", "verifying"
std::string doing(Phase phase) {
    // BlankCheck reads as "checking", while Open, Detect, Scan and Read all fall to "reading"
    // through the default.
    switch (phase) {
    case Phase::Write:
        return "writing";
    case Phase::Verify:
        return "verifying";
    case Phase::BlankCheck:
        return "checking";
    default:
        return "reading";
    }
}

std::string sofar(Phase phase, uint64_t done, uint64_t total) {
    // Read says "read", Write says "written", and every other phase, BlankCheck included, says
    // "compared". For example, Write with done 4096 and total 32768 gives "4096 of 32768 bytes
    // written before".
    const char* what = phase == Phase::Write  ? " written"
                       : phase == Phase::Read ? " read"
                                              : " compared";
    return std::to_string(done) + " of " + std::to_string(total) + " bytes" + what + " before";
}

} // namespace

uint8_t deviceAddressOf(const ChipType& type, uint32_t address) {
    // The block bits sit just above the bytes the chip takes as its word address, so the address
    // is shifted down by 8 per address byte and masked to blockBits before being ORed into 50H.
    // For example, addressBytes 1, blockBits 3 and address 2A5H give 2A5H >> 8 = 2, so device 52H.
    // With blockBits 0 the mask is 0 and the result is always 50H.
    const uint32_t block = (address >> (8 * type.addressBytes)) & ((1u << type.blockBits) - 1);
    return static_cast<uint8_t>(0x50 | block);
}

std::string adapterText(Adapter& adapter, uint32_t device) {
    if (const auto* bus = dynamic_cast<const BusDiagnostics*>(&adapter))
        return bus->busName();
    return "the adapter (device " + toolbox::hexIndex(device) + ")";
}

bool answers(Adapter& adapter, uint32_t device, uint8_t device7, int attempts, Phase phase) {
    // The 7-bit address shifted left with the R/W bit clear: the write of the address alone that
    // the adapter sends when there is no bus probe.
    const uint8_t byte = static_cast<uint8_t>(device7 << 1);
    auto* bus = dynamic_cast<BusDiagnostics*>(&adapter);
    for (int i = 0; i < attempts; ++i) {
        if (bus) {
            // The bus's own probe: a read where a write of the address could upset a chip.
            const ProbeAnswer answer = bus->probe(device7);
            if (answer == ProbeAnswer::Acknowledged)
                return true;
            // Whatever the caller wanted of the address, it may not have it.
            if (answer == ProbeAnswer::Claimed)
                throw EepromError(Cause::LibraryError, phase, bus->lastFailure().message);
            if (answer != ProbeAnswer::Silent)
                return false; // a bus failure: waiting changes nothing
        } else if (adapter.Corvane_StreamI2C(device, 1, &byte, 0, nullptr)) {
            return true;
        }
        // Only a Silent probe or a failed adapter write gets here. The 3 ms pause comes between
        // attempts but not after the last, so a chip busy with a write cycle gets time to answer.
        if (i + 1 < attempts)
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return false;
}

EepromError diagnose(Adapter& adapter, uint32_t device, const ChipType& type, Phase phase,
                     const Chunk& chunk, uint64_t done, uint64_t total) {
    // The device address comes from the chunk's first address, so the probes go to the block where
    // the failing chunk begins.
    const uint8_t device7 = deviceAddressOf(type, chunk.address);
    const std::string where = doing(phase) + " the " + std::string(type.name) + " at " +
                              hexAddress(chunk.address, 4) + "-" +
                              hexAddress(chunk.address + chunk.length - 1, 4);
    const std::string tail = " (" + sofar(phase, done, total) + ")";
    // A bus that says why its call failed: a driver holding the address, a bus gone, a
    // transfer it cannot make. Only a missing acknowledge needs the probes below.
    const auto* bus = dynamic_cast<const BusDiagnostics*>(&adapter);
    // A bus failure other than a missing acknowledge ends the diagnosis here without probing. Gone
    // and NoBus count as Unplugged; any other fault counts as LibraryError.
    const BusFailure failure = bus ? bus->lastFailure() : BusFailure{};
    if (failure.fault != BusFault::None && failure.fault != BusFault::NoAcknowledge)
        return EepromError(failure.fault == BusFault::Gone || failure.fault == BusFault::NoBus
                               ? Cause::Unplugged
                               : Cause::LibraryError,
                           phase, where + " failed: " + failure.message + tail, chunk.address, done,
                           total);
    Cause cause;
    std::string message;
    // The chip answers, so the failure came after its address. On a write this is DataNak. Without
    // a bus the message also allows a library failure, because the adapter's call does not tell
    // the two apart. On a read it is LibraryError.
    if (answers(adapter, device, device7, 3, phase)) {
        if (phase == Phase::Write && bus) {
            cause = Cause::DataNak;
            message = where + " failed twice: the chip acknowledges its address " +
                      hexAddress(device7) + " but a data byte was refused (NAK)";
        } else if (phase == Phase::Write) {
            cause = Cause::DataNak;
            message = where + " failed twice: the chip acknowledges its address " +
                      hexAddress(device7) +
                      " but a data byte was refused (NAK), or the library failed";
        } else if (bus) {
            cause = Cause::LibraryError;
            message = where + " failed twice: " + failure.message + "; the chip answers at " +
                      hexAddress(device7);
        } else {
            cause = Cause::LibraryError;
            message =
                where + " failed twice in the library; the chip answers at " + hexAddress(device7);
        }
    } else if (adapter.Corvane_OpenDevice(device) == CORVANE_INVALID_HANDLE) {
        cause = Cause::Unplugged;
        message = where + " failed: " + adapterText(adapter, device) +
                  (bus ? " cannot be opened: " + bus->lastFailure().message
                       : " is unplugged or cannot be opened");
    } else if (answers(adapter, device, device7, 3, phase)) {
        cause = Cause::Unplugged;
        message = where + " failed: " + adapterText(adapter, device) +
                  " was pulled out and plugged in again";
    } else {
        // The adapter's library fails a transfer and a NAK alike: both are named where no
        // bus said which.
        cause = Cause::NoDevice;
        // The "or the transfers failed" clause is added only when no bus could say whether the
        // silence was a NAK.
        message = where + " failed: nothing acknowledges the device address " +
                  hexAddress(device7) + " (NAK)" + (bus ? "" : ", or the transfers failed") +
                  "; is the chip fitted, and is it a " + std::string(type.name) + "?";
    }
    // Every probed cause gets the progress tail and the chunk's start address.
    return EepromError(cause, phase, message + tail, chunk.address, done, total);
}

// A stop falls between chunks rather than at one, so the address is 0 and only done and total
// locate it.
EepromError cancelled(const ChipType& type, Phase phase, uint64_t done, uint64_t total) {
    return EepromError(Cause::Cancelled, phase,
                       "stopped " + doing(phase) + " the " + std::string(type.name) + " after " +
                           std::to_string(done) + " of " + std::to_string(total) + " bytes",
                       0, done, total);
}

} // namespace detail
} // namespace parvex::eeprom
