// SPDX-License-Identifier: MIT
// The fixed work areas of the stream and EEPROM pages' handlers. One request carries at
// most kMaxHexBytes (4095) bytes each way: the byte buffers hold 4096, the conversion
// of the write data holds 4095, and the text of the bytes read needs three characters a
// byte and its end. Longer requests are cut to this length.
#pragma once

#include "HexHelpers.h"

#include <cstdint>

inline constexpr uint32_t kPageHexTextSize = 8192;
inline constexpr uint32_t kPageByteBufferSize = 4096;
inline constexpr uint32_t kPageOutputTextSize = 12288;
inline constexpr uint32_t kPageMaxLength = kMaxHexBytes;

static_assert(2 * kPageMaxLength <= kPageHexTextSize);
static_assert(kPageMaxLength <= kPageByteBufferSize);
static_assert(3 * kPageMaxLength + 1 <= kPageOutputTextSize);
