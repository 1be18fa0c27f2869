// SPDX-License-Identifier: MIT
// Intel HEX in and out.
#include "ImageRecords.h"
#include "Numbers.h"

#include <algorithm>
#include <stdexcept>

namespace parvex::toolbox {

namespace {

// One line: ':' then pairs of hex digits, blanks after them only; count and checksum right.
std::vector<uint8_t> recordBytes(std::string_view text, size_t line) {
    // forEachLine passes only lines holding a non-blank character, so front() has something to
    // read; a line with leading blanks fails here too.
    if (text.front() != ':')
        throw ImageFileError(line, "a record must start with ':'");
    // Column 2 is where the first digit after ':' stands, for the column in hexPairs' messages.
    std::vector<uint8_t> bytes = detail::hexPairs(text.substr(1), line, 2);
    // The smallest record is five bytes: count, two offset bytes, type and checksum, with no data.
    if (bytes.size() < 5)
        throw ImageFileError(line, "the record is too short");
    // bytes[0] counts the data bytes only, so a record with count 3 must hold 8 bytes in all.
    if (bytes.size() != 5u + bytes[0])
        throw ImageFileError(line, "the record says " + std::to_string(bytes[0]) +
                                       " data bytes but holds " + std::to_string(bytes.size() - 5));
    // The checksum makes the sum of every byte of the record, itself included, zero modulo 256.
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum = static_cast<uint8_t>(sum + b);
    if (sum != 0) {
        // The byte that would make the sum zero: the other bytes summing to 10H with checksum F1H
        // give sum 01H, so F1H - 01H = F0H is needed, and 10H + F0H = 100H wraps to 0.
        const uint8_t expected = static_cast<uint8_t>(bytes.back() - sum);
        throw ImageFileError(line, "checksum " + hexByte(bytes.back()) +
                                       "H is wrong, the record needs " + hexByte(expected) + "H");
    }
    return bytes;
}

} // namespace

// Each line is checked as a record; type 02 and 04 records set a base that every later data record
// adds to its 16-bit offset, and joinRecords sorts and joins the collected data.
Image parseIntelHex(std::string_view text) {
    std::vector<detail::Record> records;
    // Stays in force until the next 02 or 04 record replaces it; 0 until then.
    uint64_t base = 0;
    bool ended = false;
    // forEachLine returns the number of the last line, blank ones included, so the missing end is
    // reported one line past it.
    const size_t lines = detail::forEachLine(text, [&](std::string_view lineText, size_t line) {
        if (ended)
            throw ImageFileError(line, "a record after the end-of-file record");
        const std::vector<uint8_t> bytes = recordBytes(lineText, line);
        // Layout: count, offset high, offset low, type, data, checksum.
        const uint8_t count = bytes[0], type = bytes[3];
        const uint32_t offset = uint32_t(bytes[1]) << 8 | bytes[2];
        const auto needCount = [&](uint8_t wanted, const char* what) {
            if (count != wanted)
                throw ImageFileError(line, std::string(what) + " record must hold " +
                                               std::to_string(wanted) + " bytes, not " +
                                               std::to_string(count));
        };
        switch (type) {
        case 0x00:
            if (count > 0)
                records.push_back({line, base + offset, {bytes.begin() + 4, bytes.end() - 1}});
            break;
        case 0x01:
            needCount(0, "an end-of-file");
            ended = true;
            break;
        case 0x02:
            needCount(2, "an extended segment address");
            // A segment value times 16: 1200 gives 12000H.
            base = (uint64_t(bytes[4]) << 8 | bytes[5]) << 4;
            break;
        case 0x04:
            needCount(2, "an extended linear address");
            // The upper 16 bits of the address: 0001 gives 10000H.
            base = (uint64_t(bytes[4]) << 8 | bytes[5]) << 16;
            break;
        case 0x03:
        case 0x05:
            // Start address records are checked for length only; their value is not kept.
            needCount(4, "a start address");
            break;
        default:
            throw ImageFileError(line, "unknown record type " + hexByte(type) + "H");
        }
    });
    if (!ended)
        throw ImageFileError(lines + 1, "the file ends without an end-of-file record");
    return detail::joinRecords(std::move(records));
}

namespace {

// Writes the data records for one run of bytes, and a type 04 record whenever the upper 16 address
// bits change; `block` carries those bits from call to call, so runs in the same 64 KiB need no
// second 04 record.
void appendIntelHex(std::string& out, uint64_t start, const uint8_t* data, size_t size,
                    uint64_t& block) {
    static constexpr char digit[] = "0123456789ABCDEF";
    const auto record = [&](uint8_t type, uint16_t offset, const uint8_t* bytes, size_t count) {
        uint8_t sum = 0;
        const auto put = [&](uint8_t b) {
            out += digit[b >> 4];
            out += digit[b & 15];
            sum = static_cast<uint8_t>(sum + b);
        };
        out += ':';
        put(static_cast<uint8_t>(count));
        put(static_cast<uint8_t>(offset >> 8));
        put(static_cast<uint8_t>(offset));
        put(type);
        for (size_t i = 0; i < count; ++i)
            put(bytes[i]);
        // The two's complement of the sum of the bytes before it, so the record sums to zero.
        put(static_cast<uint8_t>(-sum));
        out += '\n';
    };
    // The last address, start + size - 1, must fit 32 bits, tested without an addition that could
    // overflow: start FFFFFFF0H with size 10H passes, size 11H does not.
    if (size > 0 && (start > UINT32_MAX || size - 1 > UINT32_MAX - start))
        throw std::invalid_argument("Intel HEX holds addresses up to FFFFFFFFH only");
    size_t done = 0;
    while (done < size) {
        const uint64_t address = start + done;
        // Callers start with block 0, so data below 10000H gets no 04 record.
        if ((address >> 16) != block) {
            block = address >> 16;
            const uint8_t upper[2] = {static_cast<uint8_t>(block >> 8),
                                      static_cast<uint8_t>(block)};
            record(0x04, 0, upper, 2);
        }
        // Bytes left before the next 64 KiB boundary, so no record wraps its 16-bit offset: at
        // 1FFF8H room is 8, and the next record at 20000H first writes a 04 record holding 0002.
        const size_t room = 0x10000 - (address & 0xFFFF);
        const size_t count = std::min<size_t>({16, size - done, room});
        record(0x00, static_cast<uint16_t>(address), data + done, count);
        done += count;
    }
}

// Count 0, offset 0, type 01, and FF as the checksum of those bytes.
constexpr char endOfFile[] = ":00000001FF\n";

} // namespace

std::string formatIntelHex(uint64_t start, const uint8_t* data, size_t size) {
    std::string out;
    out.reserve(size * 3 + 64);
    uint64_t block = 0;
    appendIntelHex(out, start, data, size, block);
    return out + endOfFile;
}

std::string formatIntelHex(const Image& image) {
    std::string out;
    out.reserve(imageByteCount(image) * 3 + 64);
    uint64_t block = 0;
    // One block for all segments, so one 04 record serves every segment in the same 64 KiB.
    for (const Segment& s : image)
        appendIntelHex(out, s.address, s.bytes.data(), s.bytes.size(), block);
    return out + endOfFile;
}

} // namespace parvex::toolbox
