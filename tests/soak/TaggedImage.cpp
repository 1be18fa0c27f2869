// SPDX-License-Identifier: MIT
// Tagged chip images.
#include "TaggedImage.h"

namespace Soak {

// Bytes 0 to 3 hold the tag, low byte first; each later byte is the low byte of an xorshift state
// seeded from the tag, so one tag and size always give one image.
std::vector<uint8_t> taggedImage(uint32_t tag, size_t size) {
    std::vector<uint8_t> image(size);
    uint32_t x = tag * 0x9E3779B9u + 0x7F4A7C15u;
    if (x == 0)
        x = 1; // xorshift would stay at zero
    for (size_t i = 0; i < size; ++i) {
        if (i < 4) {
            image[i] = static_cast<uint8_t>(tag >> (8 * i));
            continue;
        }
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        image[i] = static_cast<uint8_t>(x);
    }
    return image;
}

std::optional<uint32_t> tagOfImage(const std::vector<uint8_t>& image) {
    if (image.size() < 4)
        return std::nullopt;
    const uint32_t tag = uint32_t(image[0]) | uint32_t(image[1]) << 8 | uint32_t(image[2]) << 16 |
                         uint32_t(image[3]) << 24;
    // Rebuilds the whole image from its own first four bytes; any differing byte, as in a mix of
    // two writes, yields nothing.
    if (taggedImage(tag, image.size()) != image)
        return std::nullopt;
    return tag;
}

} // namespace Soak
