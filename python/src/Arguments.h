// SPDX-License-Identifier: MIT
// Integer arguments checked as Python code checks them: an int (or any object with
// __index__, such as numpy's), never a bool, in range; else a TypeError or a ValueError
// that names the argument. pybind11's own conversion would answer a negative or
// oversized number with "incompatible function arguments" and take True as 1.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

namespace parvex::py {

// An integer argument as it came, checked by unsignedArgument(); "int" in signatures.
struct IntArg {
    pybind11::handle object;
};

// `value` as an unsigned number up to `max`; `range` describes the allowed values in the
// message ("0 ... max" when empty).
uint32_t unsignedArgument(IntArg value, const char* name, uint32_t max,
                          const std::string& range = {});

// The most bytes one raw transfer moves, as i2c-dev bounds one I2C message: a call stays
// short enough for Ctrl+C to be felt, and a mistyped length cannot ask for gigabytes.
inline constexpr uint32_t maxRawTransfer = 8192;

} // namespace parvex::py

namespace pybind11::detail {

template <> struct type_caster<parvex::py::IntArg> {
    PYBIND11_TYPE_CASTER(parvex::py::IntArg, const_name("int"));
    bool load(handle source, bool) {
        value.object = source;
        return true;
    }
    static handle cast(const parvex::py::IntArg& arg, return_value_policy, handle) {
        return arg.object.inc_ref();
    }
};

} // namespace pybind11::detail
