// SPDX-License-Identifier: MIT
// Rendering a unit: the chip's bytes laid out flat, fields over the image, then the CRCs
// in the job's order, then back to runs of bytes to write.
#include "Unit.h"

#include "Crc.h"
#include "Numbers.h"

#include <cstdio>

namespace parvex::production {

namespace {

// Writes the value's lowest `count` digits in `base` as ASCII, right-aligned and padded with '0',
// stopping once the value runs out; 1042 in 6 decimal places gives "001042", 0x2A in 4 hex places
// gives "002A". Higher digits that do not fit are dropped, so the job's width check, which refuses
// a field too narrow for the last serial, is what keeps the serial whole.
std::vector<uint8_t> digits(uint64_t value, uint32_t count, unsigned base) {
    static const char symbols[] = "0123456789ABCDEF";
    std::vector<uint8_t> out(count, '0');
    for (uint32_t i = count; i-- > 0 && value;) {
        out[i] = static_cast<uint8_t>(symbols[value % base]);
        value /= base;
    }
    return out;
}

// Most significant byte first, keeping only the low `count` bytes: 0x102A in 4 bytes gives 00 00
// 10 2A.
std::vector<uint8_t> bigEndian(uint64_t value, uint32_t count) {
    std::vector<uint8_t> out(count, 0);
    for (uint32_t i = count; i-- > 0;) {
        out[i] = static_cast<uint8_t>(value);
        value >>= 8;
    }
    return out;
}

// Two decimal digits a byte, tens in the high nibble, the last digits in the last byte: 1042 in 3
// bytes gives 00 10 42.
std::vector<uint8_t> bcd(uint64_t value, uint32_t count) {
    std::vector<uint8_t> out(count, 0);
    for (uint32_t i = count; i-- > 0 && value;) {
        out[i] = static_cast<uint8_t>(value % 10 | (value / 10 % 10) << 4);
        value /= 100;
    }
    return out;
}

// The layout's text for the UTC time, without its terminator; the date field's size is this text's
// length.
std::vector<uint8_t> date(const std::string& layout, std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[256];
    const size_t n = std::strftime(text, sizeof text, layout.c_str(), &utc);
    return {text, text + n};
}

// Six bytes 02 00 00 00 10 2A become 02:00:00:00:10:2A, with no colon before the first.
std::string macText(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t b : bytes)
        text += (text.empty() ? "" : ":") + toolbox::hexByte(b);
    return text;
}

// The serial kinds, decimal, hex, binary and BCD, all log the serial in decimal rather than the
// bytes written. A CRC logs its bytes in the order they sit on the chip, so a little-endian CRC
// reads byte-swapped.
std::string logText(const Field& f, uint64_t serial, const std::vector<uint8_t>& bytes) {
    switch (f.kind) {
    case FieldKind::Mac:
        return macText(bytes);
    case FieldKind::Date:
        return {bytes.begin(), bytes.end()};
    case FieldKind::Crc16:
    case FieldKind::Crc32: {
        std::string text;
        for (uint8_t b : bytes)
            text += toolbox::hexByte(b);
        return text;
    }
    default:
        return std::to_string(serial);
    }
}

// Groups the known bytes into runs, starting a new run whenever an address does not follow on from
// the last run's end. Known bytes at 0x00-0x27 and 0x30-0x35 give two runs; the unknown gap is
// left out and never written.
toolbox::Image runsOf(const std::vector<uint8_t>& bytes, const std::vector<bool>& known) {
    toolbox::Image image;
    for (size_t a = 0; a < bytes.size(); ++a) {
        if (!known[a])
            continue;
        if (image.empty() || image.back().end() != a)
            image.push_back({a, {}});
        image.back().bytes.push_back(bytes[a]);
    }
    return image;
}

} // namespace

// A MAC is the base plus the serial in 6 bytes: base 02:00:00:00:10:00 with serial 1042 (0x412)
// gives 02:00:00:00:14:12. CRC kinds fall to the default and get zeros of their size; renderUnit
// computes their real bytes.
std::vector<uint8_t> renderField(const Field& f, uint64_t serial, std::time_t when) {
    switch (f.kind) {
    case FieldKind::Decimal:
        return digits(serial, f.size, 10);
    case FieldKind::Hex:
        return digits(serial, f.size, 16);
    case FieldKind::BinaryBE:
        return bigEndian(serial, f.size);
    case FieldKind::BinaryLE: {
        auto bytes = bigEndian(serial, f.size);
        return {bytes.rbegin(), bytes.rend()};
    }
    case FieldKind::Bcd:
        return bcd(serial, f.size);
    case FieldKind::Mac:
        return bigEndian(f.macBase + serial, 6);
    case FieldKind::Date:
        return date(f.layout, when);
    default:
        return std::vector<uint8_t>(f.size, 0);
    }
}

UnitImage renderUnit(const Job& job, uint64_t serial, std::time_t when) {
    // The chip starts as erased 0xFF at its full capacity, and `known` marks each byte the image
    // or a field sets.
    std::vector<uint8_t> chip(job.chip->capacity, 0xFF);
    std::vector<bool> known(chip.size(), false);
    // The indexing depends on the job's checks keeping every image segment and every field inside
    // the chip.
    auto put = [&](uint64_t at, const std::vector<uint8_t>& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            chip[at + i] = bytes[i];
            known[at + i] = true;
        }
    };
    // The image goes in first, so the fields written afterwards take precedence over it.
    for (const auto& segment : job.image)
        put(segment.address, segment.bytes);
    UnitImage unit;
    std::vector<std::vector<uint8_t>> rendered(job.fields.size());
    // The first pass covers only the non-CRC fields, so each CRC later sees the final values of
    // the bytes it covers.
    for (size_t i = 0; i < job.fields.size(); ++i) {
        const Field& f = job.fields[i];
        if (f.isCrc())
            continue;
        rendered[i] = renderField(f, serial, when);
        put(f.at, rendered[i]);
    }
    // CRCs are done in job order. A CRC may cover an earlier CRC, whose bytes are already in
    // place, and the job check refuses one that covers a later CRC.
    for (size_t i = 0; i < job.fields.size(); ++i) {
        const Field& f = job.fields[i];
        if (!f.isCrc())
            continue;
        // The job check guarantees that every byte in this range is written by the image or a
        // field, so no erased 0xFF enters the sum.
        const std::span<const uint8_t> range(chip.data() + f.from, f.length);
        const uint32_t crc = f.kind == FieldKind::Crc16 ? crc16Ccitt(range) : crc32(range);
        // The CRC is written high byte first, or reversed when the field's order is little-endian;
        // a CRC-16 in 2 bytes keeps the low 16 bits.
        rendered[i] = bigEndian(crc, f.size);
        if (f.littleEndian)
            rendered[i] = {rendered[i].rbegin(), rendered[i].rend()};
        put(f.at, rendered[i]);
    }
    // The log values follow the job's field order, and a CRC's entry is filled in by the second
    // pass.
    for (size_t i = 0; i < job.fields.size(); ++i)
        unit.fields.emplace_back(job.fields[i].name, logText(job.fields[i], serial, rendered[i]));
    unit.image = runsOf(chip, known);
    // Each run's address is part of it, which also keeps the checksum apart from the
    // CRC-32 residue a block ending in its own CRC-32 would always give.
    std::vector<uint8_t> all;
    // A run at 0x20 contributes 00 00 00 20 and then its own bytes.
    for (const auto& segment : unit.image) {
        const auto address = bigEndian(segment.address, 4);
        all.insert(all.end(), address.begin(), address.end());
        all.insert(all.end(), segment.bytes.begin(), segment.bytes.end());
    }
    unit.checksum = crc32(all);
    return unit;
}

} // namespace parvex::production
