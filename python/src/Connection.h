// SPDX-License-Identifier: MIT
// One Python Adapter's hold on an adapter of the library, or on a Linux I2C bus of its
// own (/dev/i2c-N): the index, whether the user closed it, and the call of an operation
// with the GIL released and its failure turned into the right exception.
#pragma once

#include "Adapter.h"
#include "LinuxI2cAdapter.h"

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace parvex::py {

class Connection {
public:
    explicit Connection(uint32_t index); // opens; raises NotPlugged or LibraryNotFound
    // Opens Linux I2C bus `bus`; `force` uses addresses a kernel driver holds. Raises
    // NotPlugged when there is no such bus, Error (with its errno) when it cannot be used.
    Connection(int bus, bool force);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    uint32_t index() const { return index_; }
    // The Linux bus's number; nothing on the adapter.
    std::optional<int> bus() const;
    std::string name() const; // "adapter 0", "/dev/i2c-1"
    bool closed() const { return closed_; }
    void close();           // the GIL held
    void checkOpen() const; // raises ValueError when closed

    // The library, for a call about to be made: raises ValueError when closed, and
    // opens the adapter again when it was pulled out and plugged in since the last call.
    Adapter& use();

    // After a failed call: NotPlugged when the adapter cannot be opened again, else
    // returns (the caller names the cause). Opening again also renews a connection the
    // library ended when the adapter went away and came back.
    void checkPlugged(const std::string& what);

    // The engine found the adapter gone: open it again at the next call.
    void noteLost() { lost_ = true; }

    // NotPlugged for the engine's message, naming the adapter, or in the bus's own words.
    [[noreturn]] void raiseGone(const std::string& message) const;

private:
    // A bus's failure as the exception that says it; returns when it was a missing
    // acknowledge, which the caller tells apart.
    void raiseBusFailure(const std::string& what);

    uint32_t index_;
    std::unique_ptr<i2cdev::LinuxI2cAdapter> bus_;
    bool closed_ = false;
    bool lost_ = false; // a failed call found the adapter gone: open it at the next one
};

} // namespace parvex::py
