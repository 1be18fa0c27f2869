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
    // when bytes its size apart differ (a chip that ends there would read the same), and
    // the addresses must seem to wrap at the type's own end when a larger one exists. A
    // larger chip with the same bytes in each part stays possible, but the work on the
    // type's addresses reaches the same cells in it.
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
    if (smaller &&
        detail::compareAcross(bus, type.addressBytes, smaller->capacity) != detail::Wrap::Differs)
        return false;
    if (larger &&
        detail::compareAcross(bus, type.addressBytes, type.capacity) != detail::Wrap::Seen)
        return false;
    return true;
}

} // namespace parvex::eeprom
