// SPDX-License-Identifier: MIT
// What users of smbus2 and pyftdi look for on an I2C port, over the raw transfers: a probe
// and a bus scan as i2cdetect makes them, and register reads and writes with smbus2's and
// pyftdi's names (an 8-bit register address written before the data, or before a
// repeated start and the read).
#pragma once

#include <pybind11/pybind11.h>

namespace parvex::py {

// Adds the helpers to the I2c class bindBus() made.
void bindI2cHelpers(pybind11::module_& module);

} // namespace parvex::py
