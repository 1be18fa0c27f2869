// SPDX-License-Identifier: MIT
// What the state folder's file formats share: zlib's CRC-32, little-endian numbers, hex
// digits, and the sentences their messages end with. Only the store's own files use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <time.h>
#include <vector>
#include <zlib.h>

namespace corvanex::sim {

// Version 1 carried CRC-32C checksums; its files are refused with the hint to start over.
inline constexpr char oldVersion[] = "it was written by an earlier version of the simulator";
inline constexpr char resetHint[] =
    " Run \"corvanex-sim reset\" to start over (this erases the chip).";

// zlib's CRC-32 over the bytes, going on from `crc` (0 to start).
inline uint32_t crc32(const void* data, size_t size, uint32_t crc = 0) {
    return static_cast<uint32_t>(::crc32_z(crc, static_cast<const Bytef*>(data), size));
}

inline void putLe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline uint32_t getLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void putLe64(std::vector<uint8_t>& out, uint64_t value) {
    putLe32(out, static_cast<uint32_t>(value));
    putLe32(out, static_cast<uint32_t>(value >> 32));
}

inline uint64_t getLe64(const uint8_t* p) {
    return uint64_t(getLe32(p)) | uint64_t(getLe32(p + 4)) << 32;
}

// The CRC-32 of a message once `length` of its bytes, followed by `after` more, change
// from bytes whose CRC-32 is `oldPart` to bytes whose CRC-32 is `newPart`: the checksum
// of a large file kept at the cost of the bytes changed. It rests on the CRC being linear:
// the two parts' checksums differ by that of their XOR (the fixed terms of equal lengths
// cancel), and crc32_combine with an empty second part moves that difference past the
// bytes that follow.
inline uint32_t crc32Changed(uint32_t crc, uint32_t oldPart, uint32_t newPart, size_t after) {
    return crc ^ static_cast<uint32_t>(
                     ::crc32_combine(oldPart ^ newPart, 0, static_cast<z_off_t>(after)));
}

inline std::string hex(uint32_t value, int digits) {
    static constexpr char digitChars[] = "0123456789ABCDEF";
    std::string text(digits, '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[i] = digitChars[value & 0xF];
    return text;
}

inline int64_t nanoseconds(const timespec& t) {
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace corvanex::sim
