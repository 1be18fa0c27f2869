// SPDX-License-Identifier: MIT
// CRC-32C (Castagnoli), the checksum of every file in the state folder. The processor's
// crc32 instruction computes it where there is one, so verifying a whole 512 KB chip
// image at each library call stays cheap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvanex::sim {

uint32_t crc32c(const void* data, size_t size, uint32_t crc = 0);
// The same without the processor's instruction.
uint32_t crc32cPortable(const void* data, size_t size, uint32_t crc = 0);

} // namespace corvanex::sim
