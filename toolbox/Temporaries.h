// SPDX-License-Identifier: MIT
// The registry of temporaries being written, kept where a signal handler can reach it
// without allocating or locking. Used by OutputFile only.
#pragma once

#include <string>

namespace parvex::toolbox::detail {

// A slot for the name, or -1 when the registry is full or the name too long: the file is
// then written all the same, only not removed by a signal.
int registerTemporary(const std::string& path) noexcept;
void unregisterTemporary(int slot) noexcept;

} // namespace parvex::toolbox::detail
