// SPDX-License-Identifier: MIT
// What an errno from i2c-dev means for the user. The kernel's controllers report the same
// missing acknowledge with different numbers (i.MX ETIMEDOUT, Aspeed ENXIO, others
// EREMOTEIO or EIO), so the fault, not the number, is what the engine acts on.
#pragma once

#include "BusDiagnostics.h"

#include <string>

namespace parvex::i2cdev {

struct ErrnoMeaning {
    BusFault fault;
    std::string words; // "no acknowledge (ETIMEDOUT)"
};

// An error of I2C_RDWR or of a probe.
ErrnoMeaning transferErrno(int error);

// "ETIMEDOUT", or the number when it has no name.
std::string errnoName(int error);

} // namespace parvex::i2cdev
