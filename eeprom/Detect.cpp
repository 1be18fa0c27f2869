// SPDX-License-Identifier: MIT
// Chip detection: block bits from the addresses that answer, address width from whether
// one-byte reads repeat, size from where the addresses wrap; probe writes when reading
// cannot tell.
#include "Detect.h"

#include "DetectBus.h"
#include "EepromError.h"
#include "Numbers.h"

#include <algorithm>
#include <optional>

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

// From a probe byte's write to its restore, a cancel is not heard: it is heard at the
// next read after, with the user's byte back in place.
class ProbeByteOut {
public:
    explicit ProbeByteOut(detail::DetectBus& bus) : bus_(bus) { bus_.holdCancel(true); }
    ~ProbeByteOut() { bus_.holdCancel(false); }
    ProbeByteOut(const ProbeByteOut&) = delete;
    ProbeByteOut& operator=(const ProbeByteOut&) = delete;

private:
    detail::DetectBus& bus_;
};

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
    void sizes();
    void probeWidth();
    void probeSize();
    void conclude();
    // Drops the candidates `ruledOut` says yes to: only what the chip's answers prove.
    template <class RuledOut> void ruleOut(RuledOut ruledOut) {
        std::erase_if(d_.candidates, [&](const ChipType* t) { return ruledOut(*t); });
    }
    // The candidates of one address width, smallest first.
    std::vector<const ChipType*> ofWidth(int addressBytes) const;
    void note(const std::string& reason) { d_.reasons.push_back(reason); }
    uint8_t differentFrom(uint8_t a, uint8_t b) const;

    detail::DetectBus bus_;
    Adapter& adapter_;
    uint32_t device_;
    Detection d_;
    int likelyWidth_ = 0; // the width the reads point at, proven or not
    bool widthProven_ = false;
    uint32_t wrapSeen_ = 0; // the smallest boundary where every place read alike
};

std::vector<const ChipType*> Detector::ofWidth(int addressBytes) const {
    std::vector<const ChipType*> types;
    for (const ChipType* t : d_.candidates)
        if (t->addressBytes == addressBytes)
            types.push_back(t);
    return types;
}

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
        // The library fails a transfer and a NAK alike: both are named.
        throw EepromError(Cause::NoDevice, Phase::Detect,
                          "nothing acknowledges the device address 50H (NAK), or the transfers "
                          "failed: no chip is fitted, it answers at another address, or the "
                          "bus or the library fails");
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
    ruleOut([&](const ChipType& t) { return t.blockBits != bits; });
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
    likelyWidth_ = w.addressBytes;
    // Two reads that differ prove two bytes; three alike of many values rule out every
    // contents a two-byte chip could hold but one made to mimic these very reads. Alike
    // but of few values, they point at one byte without ruling out two.
    if (w.addressBytes == 0 || w.weak)
        return;
    widthProven_ = true;
    d_.addressBytes = w.addressBytes;
    ruleOut([&](const ChipType& t) { return t.addressBytes != w.addressBytes; });
}

void Detector::sizes() {
    // Every boundary below the largest candidate of the width, smallest first: a
    // difference rules out the sizes up to it, equal places only point at a wrap. Places
    // alike at one boundary and different at a larger one are a copy, not a wrap.
    for (const ChipType& boundary : chipTypes()) {
        const auto types = ofWidth(likelyWidth_);
        if (types.size() < 2)
            return;
        const uint32_t size = boundary.capacity;
        if (boundary.addressBytes != likelyWidth_ || boundary.blockBits != d_.blockBits ||
            size < types.front()->capacity || size >= types.back()->capacity)
            continue;
        const std::string apart = "bytes " + hexAddress(size) + " apart ";
        switch (detail::compareAcross(bus_, likelyWidth_, size)) {
        case detail::Wrap::Differs:
            ruleOut([&](const ChipType& t) {
                return t.addressBytes == likelyWidth_ && t.capacity <= size;
            });
            if (wrapSeen_ <= size)
                wrapSeen_ = 0; // alike there by a copy
            note(apart + "differ: more than " + hexAddress(size) + " bytes");
            break;
        case detail::Wrap::Seen:
            if (!wrapSeen_)
                wrapSeen_ = size;
            note(apart + "read the same" + (likelyWidth_ == 2 ? " at several places" : "") +
                 ": the addresses seem to wrap at " + hexAddress(size) +
                 ", unless a larger chip holds the same bytes in each part");
            break;
        case detail::Wrap::Hidden:
            note(apart + "read the same, one value or a short repeating pattern: the contents "
                         "hide whether the addresses wrap there");
            break;
        }
    }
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
    std::optional<ProbeByteOut> out(std::in_place, bus_);
    bus_.write1(base, 0, probe);
    // Read twice: a two-byte chip reads on from its counter, which the write just set, so
    // its bytes change from one read to the next where a one-byte chip's stay.
    const auto got = bus_.read1(base, 0, 8);
    const bool stayed = got[0] == probe && bus_.read1(base, 0, 8) == got;
    d_.probed = true;
    if (stayed) {
        bus_.write1(base, 0, old);
        if (bus_.read1(base, 0, 1)[0] == old) {
            widthProven_ = true;
            likelyWidth_ = d_.addressBytes = 1;
            ruleOut([](const ChipType& t) { return t.addressBytes != 1; });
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
    out.reset();
    const uint8_t old2 = bus_.read2(base, 0, 1)[0];
    const auto probe2 = static_cast<uint8_t>(~old2);
    out.emplace(bus_);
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
    widthProven_ = true;
    likelyWidth_ = d_.addressBytes = 2;
    ruleOut([](const ChipType& t) { return t.addressBytes != 2; });
    note("a byte written to 0000H with two address bytes read back: the chip takes two "
         "address bytes (the byte was restored)");
}

void Detector::probeSize() {
    // Smallest boundary first: a byte written at the boundary shows at 0 when the chip
    // ends there.
    const bool one = d_.addressBytes == 1;
    const auto read = [&](uint32_t a) {
        return one ? bus_.read1(base, static_cast<uint8_t>(a), 1)[0]
                   : bus_.read2(base, static_cast<uint16_t>(a), 1)[0];
    };
    const auto write = [&](uint32_t a, uint8_t v) {
        one ? bus_.write1(base, static_cast<uint8_t>(a), v)
            : bus_.write2(base, static_cast<uint16_t>(a), v);
    };
    for (const ChipType& boundary : chipTypes()) {
        if (d_.candidates.size() < 2)
            return;
        const uint32_t size = boundary.capacity;
        if (size < d_.candidates.front()->capacity || size >= d_.candidates.back()->capacity)
            continue;
        const uint8_t atZero = read(0), atSize = read(size);
        const uint8_t probe = differentFrom(atSize, atZero);
        d_.probed = true;
        const ProbeByteOut out(bus_);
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
            ruleOut([&](const ChipType& t) { return t.capacity > size; });
            note("a byte written to " + hexAddress(size, 4) +
                 " showed at 0000H: the addresses wrap there (restored)");
        } else {
            ruleOut([&](const ChipType& t) { return t.capacity <= size; });
            note("a byte written to " + hexAddress(size, 4) + " did not show at 0000H: more than " +
                 hexAddress(size) + " bytes (restored)");
        }
    }
}

void Detector::conclude() {
    d_.busBytes = bus_.bytes();
    d_.type = d_.candidates.empty() ? nullptr : d_.candidates.front();
    if (d_.candidates.size() == 1) {
        d_.certainty = Certainty::Certain;
        return;
    }
    // One type that the reads point at: the only one of the width they point at, or the
    // smallest, where the addresses seemed to wrap.
    const auto types = ofWidth(likelyWidth_);
    if (types.size() == 1 || (!types.empty() && wrapSeen_ == types.front()->capacity)) {
        d_.type = types.front();
        d_.certainty = Certainty::Probable;
        note("left: " + names(d_.candidates) + "; the reads point at the " +
             std::string(d_.type->name) +
             ", and a probe write (one byte per boundary, restored) tells for certain");
        return;
    }
    d_.certainty = Certainty::Unknown;
    note("left: " + names(d_.candidates) +
         "; a probe write (one byte per boundary, restored) tells them apart");
}

Detection Detector::run(const DetectOptions& options) {
    for (const ChipType& t : chipTypes())
        d_.candidates.push_back(&t);
    blockBits();
    if (d_.candidates.size() > 1)
        addressWidth();
    if (options.probeWrite && !widthProven_ && d_.candidates.size() > 1)
        probeWidth();
    if (likelyWidth_ != 0)
        sizes();
    if (options.probeWrite && widthProven_ && d_.candidates.size() > 1)
        probeSize();
    conclude();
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
