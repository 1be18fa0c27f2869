// SPDX-License-Identifier: MIT
// Opening, using and closing one adapter.
#include "Connection.h"

#include "Errors.h"
#include "Library.h"
#include "PlugEvents.h"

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
    if (releaseDevice(index_))
        watchPlugEvents(index_, false);
}

void Connection::checkOpen() const {
    if (closed_)
        throw pybind11::value_error("the adapter " + std::to_string(index_) + " is closed");
}

Adapter& Connection::use() {
    checkOpen();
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
    Adapter& adapter = library();
    adapter.Corvane_CloseDevice(index_);
    lost_ = !reopenDevice(index_);
    if (lost_)
        raiseNotPlugged(index_, what);
}

} // namespace parvex::py
