// SPDX-License-Identifier: MIT
// Opening, using and closing one adapter.
#include "Connection.h"

#include "Errors.h"
#include "Library.h"
#include "PlugEvents.h"

#include <cerrno>

namespace parvex::py {

Connection::Connection(uint32_t index) : index_(index) {
    const bool first = !deviceInUse(index);
    // The open renews the process's connection: a removal seen before it is dealt with.
    takeRemoval(index);
    if (!acquireDevice(index)) {
        // The other users open it again at their next call, as after a removal.
        if (!first)
            noteRemoval(index);
        raiseNotPlugged(index, "cannot open the adapter");
    }
    if (first)
        watchPlugEvents(index, true);
}

Connection::Connection(int bus, bool force)
    : index_(0), bus_(std::make_unique<i2cdev::LinuxI2cAdapter>(bus, force)) {
    if (bus_->Corvane_OpenDevice(0) == CORVANE_INVALID_HANDLE)
        raiseBusFailure("cannot open " + bus_->path());
}

std::optional<int> Connection::bus() const {
    return bus_ ? std::optional<int>(bus_->bus()) : std::nullopt;
}

std::string Connection::name() const {
    return bus_ ? bus_->path() : "adapter " + std::to_string(index_);
}

void Connection::raiseGone(const std::string& message) const {
    if (bus_)
        raiseBusNotThere(message);
    raiseNotPlugged(index_, message);
}

void Connection::raiseBusFailure(const std::string& what) {
    const BusFailure failure = bus_->lastFailure();
    switch (failure.fault) {
    case BusFault::None:
    case BusFault::NoAcknowledge:
        return;
    case BusFault::NoBus:
    case BusFault::Gone:
        raiseBusNotThere(what + ": " + failure.message);
    default:
        raiseError(what + ": " + failure.message, failure.error ? failure.error : EIO);
    }
}

Connection::~Connection() {
    if (closed_)
        return;
    try {
        close();
    } catch (...) {
        // Nothing to do in a destructor; the library is loaded, or the open failed.
    }
}

void Connection::close() {
    if (closed_)
        return;
    closed_ = true;
    if (bus_) {
        bus_->Corvane_CloseDevice(0);
        return;
    }
    if (releaseDevice(index_))
        watchPlugEvents(index_, false);
}

void Connection::checkOpen() const {
    if (closed_)
        throw pybind11::value_error("the " + name() + " is closed");
}

Adapter& Connection::use() {
    checkOpen();
    if (bus_) {
        // Opened again when it went away and came back (a USB bridge).
        if (bus_->Corvane_OpenDevice(0) == CORVANE_INVALID_HANDLE)
            raiseBusFailure("cannot open " + bus_->path());
        return *bus_;
    }
    Adapter& adapter = library();
    // Pulled out since the last call: the library ended the connection then. An adapter
    // that cannot be opened again is not tried with the call.
    if (takeRemoval(index_) || lost_) {
        lost_ = !reopenDevice(index_);
        if (lost_)
            raiseNotPlugged(index_, "cannot open the adapter again");
    }
    return adapter;
}

void Connection::checkPlugged(const std::string& what) {
    if (bus_) {
        raiseBusFailure(what);
        return;
    }
    Adapter& adapter = library();
    adapter.Corvane_CloseDevice(index_);
    lost_ = !reopenDevice(index_);
    if (lost_)
        raiseNotPlugged(index_, what);
}

} // namespace parvex::py
