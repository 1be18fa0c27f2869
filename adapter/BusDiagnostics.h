// SPDX-License-Identifier: MIT
// What a bus can tell beyond the library's true or false: why its last call failed, and
// whether an address answers a probe made the safe way for that bus. The adapter's library
// has no such words; the Linux I2C bus (i2cdev/) has them from errno. The engine asks an
// Adapter for this interface (dynamic_cast) and falls back to its own probes without it.
#pragma once

#include <cstdint>
#include <string>

enum class BusFault {
    None,          // the last call succeeded
    NoAcknowledge, // an address or a data byte was not acknowledged
    Claimed,       // a kernel driver uses the address; it is left alone without force
    NoAccess,      // the bus's device file may not be opened by this user
    NoBus,         // there is no such bus
    Gone,          // the bus went away (a USB bridge pulled out)
    NotSupported,  // the bus cannot make such a transfer
    Other,         // anything else the bus's driver reported
};

struct BusFailure {
    BusFault fault = BusFault::None;
    int error = 0;       // the errno behind it, 0 when none
    uint8_t device7 = 0; // the address of the failed transfer, when it had one
    std::string message; // a sentence for the user: what failed and what to do about it
};

enum class ProbeAnswer {
    Acknowledged,
    Silent,  // nothing acknowledged
    Claimed, // a kernel driver uses the address: not probed
    Failed,  // the bus failed (see lastFailure)
};

class BusDiagnostics {
public:
    virtual ~BusDiagnostics() = default;

    // Why the last call failed; fault None after a call that succeeded.
    virtual BusFailure lastFailure() const = 0;

    // Whether `device7` acknowledges, probed in the way that disturbs the fewest devices.
    virtual ProbeAnswer probe(uint8_t device7) = 0;

    // The bus for messages: "/dev/i2c-1 (21a0000.i2c)".
    virtual std::string busName() const = 0;
};
