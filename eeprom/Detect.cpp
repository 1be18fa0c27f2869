// SPDX-License-Identifier: MIT
// Chip detection: block bits from the addresses that answer, address width from whether
// one-byte reads repeat, size from where the addresses wrap; probe writes when reading
// cannot tell.
#include "Detect.h"

#include "DetectBus.h"
#include "EepromError.h"
#include "Numbers.h"

#include <algorithm>
#include <set>

namespace parvex::eeprom {

using toolbox::hexAddress;

const char* certaintyName(Certainty certainty) {
    switch (certainty) {
    case Certainty::Certain:
        return "certain";
    case Certainty::Probable:
        return "probable";
    case Certainty::Unknown:
        break;
    }
    return "unknown";
}

namespace {

using detail::Evidence;
using detail::evidenceOf;

constexpr uint8_t base = 0x50;

std::string names(const std::vector<const ChipType*>& types) {
    std::string text;
    for (const ChipType* t : types)
        text += (text.empty() ? "" : ", ") + std::string(t->name);
    return text;
}

class Detector {
public:
    Detector(Adapter& adapter, uint32_t device, const Progress& progress)
        : bus_(adapter, device, progress), adapter_(adapter), device_(device) {}

    Detection run(const DetectOptions& options);

private:
    void blockBits();
    void addressWidth();
    void sizeOneByte();
    void sizeTwoBytes();
    void probeWidth();
    void probeSize();
    // Keeps the candidates `keep` says yes to.
    template <class Keep> void narrow(Keep keep) {
        std::erase_if(d_.candidates, [&](const ChipType* t) { return !keep(*t); });
    }
    void note(const std::string& reason) { d_.reasons.push_back(reason); }
    uint8_t differentFrom(uint8_t a, uint8_t b) const;

    detail::DetectBus bus_;
    Adapter& adapter_;
    uint32_t device_;
    Detection d_;
    bool weak_ = false; // a decision rested on windows of few values
};

void Detector::blockBits() {
    // The first probe waits out a write cycle that the command before may have begun.
    for (uint8_t a = base; a < base + 8; ++a)
        if (bus_.acknowledges(a, a == base ? 3 : 1))
            d_.answering.push_back(a);
    if (d_.answering.empty() || d_.answering.front() != base) {
        if (adapter_.Corvane_OpenDevice(device_) == CORVANE_INVALID_HANDLE)
            throw EepromError(Cause::Unplugged, Phase::Detect,
                              "the adapter (device " + toolbox::hexIndex(device_) +
                                  ") is unplugged or cannot be opened");
        throw EepromError(Cause::NoDevice, Phase::Detect,
                          "nothing acknowledges the device address 50H (NAK): no chip is "
                          "fitted, or it answers at another address");
    }
    const auto answered = [&](uint8_t a) {
        return std::find(d_.answering.begin(), d_.answering.end(), a) != d_.answering.end();
    };
    int bits = 0;
    while (bits < 3) {
        bool all = true;
        for (uint8_t a = base; a < base + (2 << bits); ++a)
            all = all && answered(a);
        if (!all)
            break;
        ++bits;
    }
    d_.blockBits = bits;
    narrow([&](const ChipType& t) { return t.blockBits == bits; });
    const uint8_t lastBlock = static_cast<uint8_t>(base + (1 << bits) - 1);
    note((bits ? hexAddress(base) + "-" + hexAddress(lastBlock) : hexAddress(base)) + " answer" +
         (bits ? "" : "s") + ": " + std::to_string(bits) + " block bit" + (bits == 1 ? "" : "s") +
         " in the device address (" + names(d_.candidates) + ")");
    for (uint8_t a : d_.answering)
        if (a > lastBlock)
            note(hexAddress(a) + " answers as well: another device on the bus");
}

void Detector::addressWidth() {
    // Four windows spread over the first block are enough here: the sizes are told from
    // other places again, and a chip that stays unknown is refused or probed.
    const AddressWidth w = detail::readAddressWidth(bus_, base, 0, 4, 0x40);
    note(w.reason);
    if (w.addressBytes == 0)
        return;
    weak_ = weak_ || w.weak;
    d_.addressBytes = w.addressBytes;
    narrow([&](const ChipType& t) { return t.addressBytes == w.addressBytes; });
}

void Detector::sizeOneByte() {
    if (d_.candidates.size() < 2)
        return; // 24C04, 24C08, 24C16: the block bits tell
    // 24C01 or 24C02: a 24C01 wraps at 80H.
    const auto low = bus_.read1(base, 0x00, 128);
    const auto high = bus_.read1(base, 0x80, 128);
    if (low != high) {
        narrow([](const ChipType& t) { return t.capacity > 128; });
        note("cells 80H-FFH differ from 00H-7FH: 256 bytes");
        return;
    }
    const Evidence e = evidenceOf(low);
    if (e == Evidence::None) {
        note("cells 80H-FFH hold the same bytes as 00H-7FH, one value or a short repeating "
             "pattern: 128 or 256 bytes");
        return;
    }
    weak_ = weak_ || e == Evidence::Weak;
    narrow([](const ChipType& t) { return t.capacity <= 128; });
    note("cells 80H-FFH read the same as 00H-7FH: the addresses wrap at 80H, 128 bytes");
}

void Detector::sizeTwoBytes() {
    if (d_.candidates.size() < 2)
        return; // 24C1024, 24C2048, 24C4096: the block bits tell
    // A window that does not hold one value throughout, within the smallest chip.
    uint16_t at = 0;
    std::vector<uint8_t> reference;
    for (uint16_t a = 0; a < 0x1000; a += 0x200) {
        reference = bus_.read2(base, a, 32);
        at = a;
        if (evidenceOf(reference) != Evidence::None)
            break;
    }
    const Evidence e = evidenceOf(reference);
    for (const ChipType& boundary : chipTypes()) {
        if (d_.candidates.size() < 2)
            break;
        const uint32_t size = boundary.capacity;
        if (size < d_.candidates.front()->capacity || size >= d_.candidates.back()->capacity)
            continue;
        const auto there = bus_.read2(base, static_cast<uint16_t>(at + size), 32);
        if (there != reference) {
            narrow([&](const ChipType& t) { return t.capacity > size; });
            note("the bytes at " + hexAddress(at + size, 4) + " differ from those at " +
                 hexAddress(at, 4) + ": more than " + hexAddress(size) + " bytes");
        } else if (e != Evidence::None) {
            weak_ = weak_ || e == Evidence::Weak;
            narrow([&](const ChipType& t) { return t.capacity <= size; });
            note("the bytes at " + hexAddress(at + size, 4) + " are those at " + hexAddress(at, 4) +
                 ": the addresses wrap at " + hexAddress(size) + " bytes");
        }
    }
    if (e == Evidence::None && d_.candidates.size() > 1)
        note("the reads gave one byte value or a short repeating pattern throughout: the "
             "contents hide where the addresses wrap");
}

uint8_t Detector::differentFrom(uint8_t a, uint8_t b) const {
    uint8_t v = static_cast<uint8_t>(~a);
    if (v == b)
        v = static_cast<uint8_t>(a ^ 0x55);
    return v;
}

void Detector::probeWidth() {
    // One-byte framing first: on a two-byte chip it sends no data byte at all (the value
    // lands in the low address byte), so it writes nothing there.
    const uint8_t old = bus_.read1(base, 0, 1)[0];
    const uint8_t probe = static_cast<uint8_t>(~old);
    bus_.write1(base, 0, probe);
    const uint8_t got = bus_.read1(base, 0, 1)[0];
    d_.probed = true;
    if (got == probe) {
        bus_.write1(base, 0, old);
        if (bus_.read1(base, 0, 1)[0] == old) {
            d_.addressBytes = 1;
            narrow([](const ChipType& t) { return t.addressBytes == 1; });
            note("a byte written to cell 00H with one address byte read back: the chip takes "
                 "one address byte (the byte was restored)");
            return;
        }
        throw EepromError(Cause::DataNak, Phase::Detect,
                          "the probe byte at 0000H could not be restored to " +
                              toolbox::hexByte(old) + "H");
    }
    // Not a one-byte chip that takes writes: a two-byte chip, or a write-protected chip of
    // either width, which then takes this write no more than the first.
    const uint8_t old2 = bus_.read2(base, 0, 1)[0];
    const auto probe2 = static_cast<uint8_t>(~old2);
    bus_.write2(base, 0, probe2);
    if (bus_.read2(base, 0, 1)[0] != probe2) {
        note("a probe byte did not stay at 0000H in either framing: the chip takes no "
             "writes (write-protected?)");
        return;
    }
    bus_.write2(base, 0, old2);
    if (bus_.read2(base, 0, 1)[0] != old2)
        throw EepromError(Cause::DataNak, Phase::Detect,
                          "the probe byte at 0000H could not be restored to " +
                              toolbox::hexByte(old2) + "H");
    d_.addressBytes = 2;
    narrow([](const ChipType& t) { return t.addressBytes == 2; });
    note("a byte written to 0000H with two address bytes read back: the chip takes two "
         "address bytes (the byte was restored)");
}

void Detector::probeSize() {
    // Smallest boundary first: a byte written at the boundary shows at 0 when the chip
    // ends there.
    for (const ChipType& boundary : chipTypes()) {
        if (d_.candidates.size() < 2)
            return;
        const uint32_t size = boundary.capacity;
        if (size < d_.candidates.front()->capacity || size >= d_.candidates.back()->capacity)
            continue;
        const bool one = d_.addressBytes == 1;
        const auto read = [&](uint32_t a) {
            return one ? bus_.read1(base, static_cast<uint8_t>(a), 1)[0]
                       : bus_.read2(base, static_cast<uint16_t>(a), 1)[0];
        };
        const auto write = [&](uint32_t a, uint8_t v) {
            one ? bus_.write1(base, static_cast<uint8_t>(a), v)
                : bus_.write2(base, static_cast<uint16_t>(a), v);
        };
        const uint8_t atZero = read(0), atSize = read(size);
        const uint8_t probe = differentFrom(atSize, atZero);
        d_.probed = true;
        write(size, probe);
        if (read(size) != probe) {
            note("a probe byte did not stay at " + hexAddress(size, 4) + " (write-protected?)");
            return;
        }
        const bool wraps = read(0) == probe;
        write(size, atSize);
        if (read(size) != atSize)
            throw EepromError(Cause::DataNak, Phase::Detect,
                              "the probe byte at " + hexAddress(size, 4) +
                                  " could not be restored to " + toolbox::hexByte(atSize) + "H");
        if (wraps) {
            narrow([&](const ChipType& t) { return t.capacity <= size; });
            note("a byte written to " + hexAddress(size, 4) +
                 " showed at 0000H: the addresses wrap there (restored)");
        } else {
            narrow([&](const ChipType& t) { return t.capacity > size; });
            note("a byte written to " + hexAddress(size, 4) + " did not show at 0000H: more than " +
                 hexAddress(size) + " bytes (restored)");
        }
    }
}

Detection Detector::run(const DetectOptions& options) {
    for (const ChipType& t : chipTypes())
        d_.candidates.push_back(&t);
    blockBits();
    if (d_.candidates.size() > 1)
        addressWidth();
    if (d_.addressBytes == 0 && options.probeWrite && d_.candidates.size() > 1)
        probeWidth();
    if (d_.addressBytes == 1)
        sizeOneByte();
    else if (d_.addressBytes == 2)
        sizeTwoBytes();
    if (d_.addressBytes != 0 && options.probeWrite && (d_.candidates.size() > 1 || weak_)) {
        if (weak_ && d_.candidates.size() == 1) {
            // Only equal windows of few values chose it: try the boundaries again by writing.
            d_.candidates.clear();
            for (const ChipType& t : chipTypes())
                if (t.blockBits == d_.blockBits && t.addressBytes == d_.addressBytes)
                    d_.candidates.push_back(&t);
        }
        weak_ = false;
        probeSize();
    }
    d_.busBytes = bus_.bytes();
    d_.type = d_.candidates.empty() ? nullptr : d_.candidates.front();
    d_.certainty = d_.candidates.size() != 1 ? Certainty::Unknown
                   : weak_                   ? Certainty::Probable
                                             : Certainty::Certain;
    if (d_.candidates.size() > 1)
        note("left: " + names(d_.candidates) +
             "; a probe write (one byte per boundary, restored) tells them apart");
    return d_;
}

} // namespace

Detection detect(Adapter& adapter, uint32_t device, const DetectOptions& options,
                 const Progress& progress) {
    if (progress.phase)
        progress.phase(Phase::Detect);
    return Detector(adapter, device, progress).run(options);
}

} // namespace parvex::eeprom
