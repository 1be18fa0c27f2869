// SPDX-License-Identifier: MIT
// Where a chip's addresses wrap, as far as reading shows: a chip that ends at a boundary
// reads the same at an address and at the address plus the boundary. Equal bytes there are
// evidence only, so several places are compared, spread over the chip and clear of the
// powers of two (where a copy of the first page is a common layout), and a difference at
// any of them settles it.
#include "DetectBus.h"

#include <array>

namespace parvex::eeprom::detail {

namespace {

constexpr uint8_t base = 0x50;
constexpr uint32_t window = 32;

// Offsets within each quarter of the span below a boundary of 1000H or more: odd, and at
// least 128 bytes past the quarter's start, so no window meets [2^n, 2^n + 128).
constexpr std::array<uint32_t, 4> offsets = {0x1A5, 0x2C3, 0x1E9, 0x357};

Wrap halves(DetectBus& bus) {
    // 24C01 or 24C02: the whole of each half.
    const auto low = bus.read1(base, 0x00, 128);
    const auto high = bus.read1(base, 0x80, 128);
    if (low != high)
        return Wrap::Differs;
    return evidenceOf(low) == Evidence::Strong ? Wrap::Seen : Wrap::Hidden;
}

} // namespace

Wrap compareAcross(DetectBus& bus, int addressBytes, uint32_t boundary) {
    if (addressBytes == 1)
        return halves(bus);
    int showing = 0; // places whose bytes prove something when alike
    for (size_t i = 0; i < offsets.size(); ++i) {
        const uint32_t at = static_cast<uint32_t>(i) * (boundary / 4) + offsets[i];
        const auto here = bus.read2(base, static_cast<uint16_t>(at), window);
        const auto there = bus.read2(base, static_cast<uint16_t>(at + boundary), window);
        if (here != there)
            return Wrap::Differs;
        showing += evidenceOf(here) == Evidence::Strong;
    }
    // Two places at least: one alike by chance (a copied block) does not make a wrap.
    return showing >= 2 ? Wrap::Seen : Wrap::Hidden;
}

} // namespace parvex::eeprom::detail
