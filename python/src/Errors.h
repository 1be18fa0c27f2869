// SPDX-License-Identifier: MIT
// Raising the package's own exceptions (parvex.errors) from C++: each helper sets the
// Python error and throws pybind11's error_already_set, which carries it back to Python.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

namespace parvex::py {

namespace pb = pybind11;

// "50H": addresses and bytes as the adapter's programs write them.
std::string hexAddress(uint32_t value, int digits = 2);

[[noreturn]] void raiseError(const std::string& message);
// With the errno that says what kind of failure it is (EACCES, EBUSY ...).
[[noreturn]] void raiseError(const std::string& message, int code);
// A Linux I2C bus that is not there: NotPlugged with the bus's own words.
[[noreturn]] void raiseBusNotThere(const std::string& message);
[[noreturn]] void raiseLibraryNotFound(const std::string& message);
[[noreturn]] void raiseNotPlugged(uint32_t index, const std::string& what);
// byteIndex 0 is the device address; nullopt: some byte after it.
[[noreturn]] void raiseNak(const std::string& message, uint32_t address,
                           std::optional<uint32_t> byteIndex);
[[noreturn]] void raiseVerifyError(const std::string& message, pb::list differences);
[[noreturn]] void raiseInterrupted(const std::string& message, uint64_t done, uint64_t total,
                                   const std::string& phase);

} // namespace parvex::py
