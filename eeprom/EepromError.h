// SPDX-License-Identifier: MIT
// The one exception of the engine: what went wrong, in which phase, where, and how far
// the work had got.
#pragma once

#include "Progress.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace parvex::eeprom {

enum class Cause {
    Cancelled,    // Progress::cancelled said so; nothing failed
    Unplugged,    // the adapter cannot be opened, or was pulled out during the work
    NoDevice,     // nobody acknowledges the chip's device address: chip missing or at
                  // another address
    DataNak,      // the chip acknowledged its address, then a write failed: a data byte
                  // refused, or the library failed after the address
    LibraryError, // the chip answers, the adapter is there, the library's call failed
    Mismatch,     // a verify after a write found bytes that differ (VerifyError)
};

// "cancelled", "unplugged", "no-device", "data-nak", "library-error", "mismatch".
const char* causeName(Cause cause);

class EepromError : public std::runtime_error {
public:
    // `message` is a sentence for the user that names the cause and the place.
    EepromError(Cause cause, Phase phase, const std::string& message, uint64_t address = 0,
                uint64_t done = 0, uint64_t total = 0);

    Cause cause() const { return cause_; }
    Phase phase() const { return phase_; }
    uint64_t address() const { return address_; } // where the failing chunk began
    uint64_t done() const { return done_; }       // bytes of the phase done before
    uint64_t total() const { return total_; }     // bytes of the phase in all

private:
    Cause cause_;
    Phase phase_;
    uint64_t address_, done_, total_;
};

} // namespace parvex::eeprom
