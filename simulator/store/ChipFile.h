// SPDX-License-Identifier: MIT
// The chip image file's form, for the folder's first use and the tests.
#pragma once

#include "StateStore.h"

#include <cstdint>
#include <vector>

namespace corvanex::sim {

// The whole file, under a new image id.
std::vector<uint8_t> formatChip(const ChipImage& chip);

} // namespace corvanex::sim
