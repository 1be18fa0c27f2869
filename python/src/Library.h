// SPDX-License-Identifier: MIT
// The adapter library of the process, loaded by name at the first use as the tabbed demo
// loads it, and the count of connections this process holds to each adapter.
#pragma once

#include "Adapter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvex::py {

// The loaded library; raises parvex.LibraryNotFound when it cannot be had.
Adapter& library();

// Why the library's last call on this thread failed, in its words with what to do; empty
// when it has no reason (an unplugged adapter) or does not tell (a vendor's library).
std::string lastLibraryFailure();

// The file the library was loaded from ("" when it is not loaded or unknown).
std::string libraryPath();

// Whether an Adapter of this process holds adapter `index` open.
bool deviceInUse(uint32_t index);
// Opens adapter `index` for one more user in this process. The library knows one
// connection per adapter and process: every user opens it (an open of an open adapter
// renews the connection, as the demos open it again at each attach, so a new user never
// inherits one a replug ended), and only the last user closes it. Both are called with
// the GIL held.
bool acquireDevice(uint32_t index);
// True when this was the last user, and the adapter was closed.
bool releaseDevice(uint32_t index);
// The indexes 0 ... 15 of the adapters that can be opened now.
std::vector<uint32_t> openableAdapters();

// Opens the adapter again after it was pulled out (any open connection ended then).
bool reopenDevice(uint32_t index);

} // namespace parvex::py
