// SPDX-License-Identifier: MIT
// Whole chip images that say who wrote them: the first four bytes are a tag (the writer
// and its count of writes), every other byte follows from the tag. An image read back is
// therefore exactly one written image, or torn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Soak {

inline uint32_t imageTag(uint32_t writer, uint32_t count) {
    return writer << 24 | (count & 0xFFFFFF);
}
inline uint32_t writerOf(uint32_t tag) {
    return tag >> 24;
}

std::vector<uint8_t> taggedImage(uint32_t tag, size_t size);

// The tag of a whole image; nothing for a torn or foreign one.
std::optional<uint32_t> tagOfImage(const std::vector<uint8_t>& image);

} // namespace Soak
