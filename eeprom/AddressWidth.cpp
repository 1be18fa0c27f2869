// SPDX-License-Identifier: MIT
// How many cell address bytes a chip takes, told by reading only (the detection's first
// step, and what get and set use when no width is given), and what equal windows prove.
#include "Detect.h"
#include "DetectBus.h"
#include "EepromError.h"
#include "Numbers.h"

#include <algorithm>
#include <set>

namespace parvex::eeprom {

using toolbox::hexAddress;

namespace {

// 31 bytes, not 32: on a two-byte chip the second window starts 31 bytes after the first,
// so only contents that repeat every 31 bytes make the two alike. A window of 32 would
// be fooled by every fill of 1, 2, 4, 8, 16 or 32 bytes, such as erase --fill DEADBEEF.
constexpr uint32_t window = 31;

} // namespace

namespace detail {

Evidence evidenceOf(const std::vector<uint8_t>& window) {
    // A window that repeats itself every few bytes may be a fill pattern (erase --fill
    // DEADBEEF): it reads the same at every place a multiple of its period away, wrap or
    // no wrap, so two equal windows prove nothing.
    for (size_t period = 1; period <= window.size() / 2; ++period)
        if (std::equal(window.begin() + static_cast<std::ptrdiff_t>(period), window.end(),
                       window.begin()))
            return Evidence::None;
    const std::set<uint8_t> values(window.begin(), window.end());
    return values.size() < 4 ? Evidence::Weak : Evidence::Strong;
}

AddressWidth readAddressWidth(DetectBus& bus, uint8_t device7, uint8_t cell, int windows,
                              uint8_t stride) {
    // A one-byte chip reads from the cell it is given, every time; a two-byte chip sees
    // only the high byte of an address before the repeated start and reads on from its
    // counter. Neither writes: a write of address bytes alone, ended by a repeated start,
    // leaves every cell as it was.
    AddressWidth w;
    const uint64_t before = bus.bytes();
    size_t fewest = 0; // the most values seen in one window
    for (int step = 0; step < windows; ++step) {
        const auto at = static_cast<uint8_t>(cell + step * stride);
        // Three reads from the same cell, of 31, 30 and 31 bytes: on a two-byte chip they
        // read on 31 and then 61 bytes further, and only contents that repeat every 31 and
        // every 61 bytes, one value throughout, read the same each time.
        const auto first = bus.read1(device7, at, window);
        const auto second = bus.read1(device7, at, window - 1);
        bool same = std::equal(second.begin(), second.end(), first.begin());
        if (same)
            same = bus.read1(device7, at, window) == first;
        if (!same) {
            w.addressBytes = 2;
            w.reason = "reads from cell " + hexAddress(at) +
                       " with one address byte gave different bytes: the chip takes two "
                       "address bytes (its counter ran on)";
            w.busBytes = bus.bytes() - before;
            return w;
        }
        fewest = std::max(fewest, std::set<uint8_t>(first.begin(), first.end()).size());
        if (fewest >= 4)
            break;
    }
    w.busBytes = bus.bytes() - before;
    if (fewest <= 1) {
        w.reason = "every read gave one byte value throughout: the contents hide whether the "
                   "chip takes one address byte or two";
        return w;
    }
    w.addressBytes = 1;
    w.weak = fewest < 4;
    w.reason = "reads from one cell gave the same bytes each time: the chip takes one address "
               "byte";
    if (w.weak)
        w.reason += ", as far as so few byte values show";
    return w;
}

} // namespace detail

AddressWidth findAddressWidth(Adapter& adapter, uint32_t device, uint8_t device7, uint8_t cell,
                              const Progress& progress) {
    detail::DetectBus bus(adapter, device, progress);
    // The first probe waits out a write cycle that the command before may have begun.
    if (!bus.acknowledges(device7, 3)) {
        if (adapter.Corvane_OpenDevice(device) == CORVANE_INVALID_HANDLE)
            throw EepromError(Cause::Unplugged, Phase::Detect,
                              "the adapter (device " + toolbox::hexIndex(device) +
                                  ") is unplugged or cannot be opened");
        throw EepromError(Cause::NoDevice, Phase::Detect,
                          "nothing acknowledges the device address " + hexAddress(device7) +
                              " (NAK)");
    }
    // Windows side by side over the whole block of 256 cells (on a two-byte chip, as many
    // bytes on from its counter) before the contents count as one value throughout: at
    // most 910 bytes on the wire, 21 ms at 400 kHz, and only on a blank chip.
    AddressWidth w =
        detail::readAddressWidth(bus, device7, cell, (256 + window - 1) / window, window);
    w.busBytes = bus.bytes();
    return w;
}

} // namespace parvex::eeprom
