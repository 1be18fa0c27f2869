// SPDX-License-Identifier: MIT
// The adapter library of the process, loaded by name at the first use as the tabbed demo
// loads it, and the count of connections this process holds to each adapter.
#pragma once

#include "Adapter.h"

#include <cstdint>
#include <string>

namespace parvex::py {

// The loaded library; raises parvex.LibraryNotFound when it cannot be had.
Adapter& library();

// The file the library was loaded from ("" when it is not loaded or unknown).
std::string libraryPath();

// Opens adapter `index` for one more user in this process: the library knows one
// connection per adapter and process, so only the first user opens and the last closes.
// Both are called with the GIL held.
bool acquireDevice(uint32_t index);
// True when this was the last user, and the adapter was closed.
bool releaseDevice(uint32_t index);
// Opens the adapter again after it was pulled out (any open connection ended then).
bool reopenDevice(uint32_t index);

} // namespace parvex::py
