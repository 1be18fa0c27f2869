// SPDX-License-Identifier: MIT
// parvex.Adapter: one adapter, opened on creation and closed by close() or the end of a
// with block; its I2C, MEM and EPP transfers, its EEPROM and its plug events.
#pragma once

#include "Connection.h"

#include <pybind11/pybind11.h>

#include <memory>

namespace parvex::py {

class AdapterObject {
public:
    explicit AdapterObject(uint32_t index);
    // A Linux I2C bus, /dev/i2c-N, in place of the adapter.
    AdapterObject(int bus, bool force);
    ~AdapterObject();

    const std::shared_ptr<Connection>& connection() const { return connection_; }
    void onPlug(pybind11::object callback);
    void close();

    pybind11::object i2c, mem, epp;

    // The garbage collector's view of the plug callback (see bindAdapter).
    pybind11::handle plugCallback() const { return plugCallback_; }
    void dropPlugCallback();

private:
    void makeObjects();

    std::shared_ptr<Connection> connection_;
    pybind11::object plugCallback_; // registered with PlugEvents while set
};

// Closes every Adapter of the process (the test fixture's clean-up between tests).
void closeAllAdapters();

void bindAdapter(pybind11::module_& module);

} // namespace parvex::py
