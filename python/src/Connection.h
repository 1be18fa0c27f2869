// SPDX-License-Identifier: MIT
// One Python Adapter's hold on an adapter of the library: the index, whether the user
// closed it, and the call of a library operation with the GIL released and its failure
// turned into the right exception.
#pragma once

#include "Adapter.h"

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

namespace parvex::py {

class Connection {
public:
    explicit Connection(uint32_t index); // opens; raises NotPlugged or LibraryNotFound
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    uint32_t index() const { return index_; }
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

private:
    uint32_t index_;
    bool closed_ = false;
    bool lost_ = false; // a failed call found the adapter gone: open it at the next one
};

} // namespace parvex::py
