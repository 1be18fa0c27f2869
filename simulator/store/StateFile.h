// SPDX-License-Identifier: MIT
// The state file's text form, apart from the folder so that it can be tested and fuzzed
// on its own.
#pragma once

#include "StateStore.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace corvanex::sim {

// Far more than the state file ever holds: a larger file is damaged, and is not read on.
inline constexpr size_t maxStateSize = 64 * 1024;

std::vector<uint8_t> formatState(const AdapterState& state);
// The state the bytes hold; throws SimError naming `path` when they are not a state file
// of this version, whole and verifying.
AdapterState parseState(const std::vector<uint8_t>& bytes, const std::filesystem::path& path);

} // namespace corvanex::sim
