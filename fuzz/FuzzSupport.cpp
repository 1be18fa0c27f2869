// SPDX-License-Identifier: MIT
// Failure messages of the fuzz targets.
#include "FuzzSupport.h"

#include <cstdio>

std::string hexDump(std::span<const uint8_t> bytes, size_t limit) {
    std::string text;
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        // Room for two hex digits, the space and snprintf's terminating null.
        char group[4];
        std::snprintf(group, sizeof group, "%02X ", bytes[i]);
        text += group;
    }
    // Past the limit only the full count is added, e.g. "... (100 bytes)".
    if (bytes.size() > limit)
        text += "... (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}
