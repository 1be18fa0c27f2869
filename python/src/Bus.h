// SPDX-License-Identifier: MIT
// The raw transfers: I2C writes, reads and write-then-read through the library's stream
// call, and the evaluation board's parallel port (MEM and EPP cycles).
#pragma once

#include "Arguments.h"
#include "Buffers.h"
#include "Connection.h"

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace parvex::py {

// The 7-bit I2C address argument.
uint8_t i2cAddress(IntArg address);

class I2c {
public:
    explicit I2c(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}
    void write(IntArg address, BytesLike data);
    pybind11::bytes read(IntArg address, IntArg length);
    pybind11::bytes transfer(IntArg address, BytesLike write, IntArg read);
    const std::shared_ptr<Connection>& connection() const { return connection_; }

private:
    pybind11::bytes stream(const char* what, uint32_t address, const uint8_t* data, size_t size,
                           uint32_t readLength, bool readOnly);
    std::shared_ptr<Connection> connection_;
};

// MEM cycles at address 0 (the LED latch) or 1 (the switches) of the board.
class Mem {
public:
    explicit Mem(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}
    void write(IntArg address, BytesLike data);
    pybind11::bytes read(IntArg address, IntArg length);

private:
    std::shared_ptr<Connection> connection_;
};

// EPP data and address cycles.
class Epp {
public:
    explicit Epp(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}
    void write(BytesLike data);
    pybind11::bytes read(IntArg length);
    void writeAddress(BytesLike data);
    pybind11::bytes readAddress(IntArg length);

private:
    std::shared_ptr<Connection> connection_;
};

void bindBus(pybind11::module_& module);

} // namespace parvex::py
