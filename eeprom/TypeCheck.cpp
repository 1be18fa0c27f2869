// SPDX-License-Identifier: MIT
// The check of a type given against the fitted chip before whole-chip work: only the
// reads that confirm it, where detect() rules out every other type one by one.
#include "Detect.h"
#include "DetectBus.h"

namespace parvex::eeprom {

namespace {

constexpr uint8_t base = 0x50;

} // namespace

bool confirmType(Adapter& adapter, uint32_t device, const ChipType& type,
                 const Progress& progress) {
    if (progress.phase)
        progress.phase(Phase::Detect);
    detail::DetectBus bus(adapter, device, progress);
    // The type's blocks answer and the next address does not, so detect() would find its
    // block bits. The first probe waits out a write cycle of the command before.
    const int blocks = 1 << type.blockBits;
    for (int i = 0; i < blocks; ++i)
        if (!bus.acknowledges(static_cast<uint8_t>(base + i), i == 0 ? 3 : 1))
            return false;
    if (type.blockBits < 3 && bus.acknowledges(static_cast<uint8_t>(base + blocks)))
        return false;
    // The width as detect() reads it, and found beyond doubt.
    const AddressWidth width = detail::readAddressWidth(bus, base, 0, 4, 0x40);
    if (width.addressBytes != type.addressBytes || width.weak)
        return false;
    // Of the types with these block bits and this width, the next smaller one is ruled out
    // when the addresses do not wrap at its end, the next larger one when they wrap at the
    // type's own end. Types further off follow: a chip wraps at its own end only.
    const ChipType* smaller = nullptr;
    const ChipType* larger = nullptr;
    for (const ChipType& t : chipTypes()) {
        if (t.blockBits != type.blockBits || t.addressBytes != type.addressBytes)
            continue;
        if (t.capacity < type.capacity)
            smaller = &t;
        else if (t.capacity > type.capacity && !larger)
            larger = &t;
    }
    if (!smaller && !larger)
        return true;
    const bool one = type.addressBytes == 1;
    const uint32_t length = one ? 128 : 32;
    const auto window = [&](uint32_t address) {
        return one ? bus.read1(base, static_cast<uint8_t>(address), length)
                   : bus.read2(base, static_cast<uint16_t>(address), length);
    };
    // A window that does not hold one value throughout, within the smallest chip (the one-
    // byte pair has only 24C01 and 24C02: their halves are compared).
    uint32_t at = 0;
    std::vector<uint8_t> reference = window(0);
    for (uint32_t a = 0x200;
         !one && a < 0x1000 && detail::evidenceOf(reference) == detail::Evidence::None; a += 0x200)
        reference = window(at = a);
    if (smaller && window(at + smaller->capacity) == reference)
        return false;
    if (larger && (detail::evidenceOf(reference) != detail::Evidence::Strong ||
                   window(at + type.capacity) != reference))
        return false;
    return true;
}

} // namespace parvex::eeprom
