// SPDX-License-Identifier: MIT
// Plug events from the library's notify thread to Python. The library calls a plain C
// routine with no user data on a thread of its own, so each adapter index has its own
// routine; it notes a removal for the next transfer (which then opens the adapter again)
// and calls the Python callbacks with the GIL taken. At interpreter exit the routines are
// unregistered before Python goes away, so the thread never waits for a GIL that is gone.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>

namespace parvex::py {

inline constexpr uint32_t maxNotifyIndex = 15; // plug events for adapters 0 ... 15

// The library calls the routine of `index` while a connection to it is open in this
// process: from the first open to the last close. Called with the GIL held.
void watchPlugEvents(uint32_t index, bool on);

// A removal was seen since the flag was last cleared.
bool takeRemoval(uint32_t index);
// The process's connection must be opened again before the next call.
void noteRemoval(uint32_t index);

// Python callbacks, keyed by their owner (an Adapter), which holds the callback: the list
// only borrows it, so that a callback referring to its Adapter (a closure, a bound
// method) makes a cycle the garbage collector sees and breaks. The owner removes it
// before letting it go. The GIL held.
void addPlugCallback(uint32_t index, const void* owner, pybind11::handle callback);
void removePlugCallbacks(uint32_t index, const void* owner);

// At interpreter exit (atexit): no callback runs again once this returns.
void shutDownPlugEvents();

} // namespace parvex::py
