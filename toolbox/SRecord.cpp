// SPDX-License-Identifier: MIT
// Motorola S-records in and out.
#include "ImageRecords.h"
#include "Numbers.h"

#include <algorithm>
#include <stdexcept>

namespace parvex::toolbox {

namespace {

// Address bytes of each record type S0..S9; 0 for the reserved S4.
constexpr int addressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

} // namespace

// Each line is checked as a record and its big-endian address read; S1 to S3 data is collected, S5
// and S6 are checked against the data records counted so far, and joinRecords sorts and joins the
// data. A file with no S7 to S9 end record still parses.
Image parseSRecord(std::string_view text) {
    std::vector<detail::Record> records;
    // Counts every S1 to S3 record, the empty ones included, as the S5 and S6 check needs.
    uint64_t dataRecords = 0;
    bool ended = false;
    detail::forEachLine(text, [&](std::string_view lineText, size_t line) {
        if (ended)
            throw ImageFileError(line, "a record after the end record");
        // Both 'S' and 's' are accepted.
        if (lineText.size() < 2 || (lineText[0] != 'S' && lineText[0] != 's') ||
            lineText[1] < '0' || lineText[1] > '9')
            throw ImageFileError(line, "a record must start with S0 ... S9");
        const int type = lineText[1] - '0';
        if (type == 4)
            throw ImageFileError(line, "S4 is a reserved record type");
        // Column 3 is where the first digit after "Sn" stands.
        const std::vector<uint8_t> bytes = detail::hexPairs(lineText.substr(2), line, 3);
        const size_t width = static_cast<size_t>(addressBytes[type]);
        // At least the count byte, the address and the checksum.
        if (bytes.size() < 2 + width)
            throw ImageFileError(line, "the record is too short");
        // bytes[0] counts the bytes after itself: address, data and checksum.
        if (bytes.size() != 1u + bytes[0])
            throw ImageFileError(line, "the record says " + std::to_string(bytes[0]) +
                                           " bytes follow but holds " +
                                           std::to_string(bytes.size() - 1));
        uint8_t sum = 0;
        for (size_t i = 0; i + 1 < bytes.size(); ++i)
            sum = static_cast<uint8_t>(sum + bytes[i]);
        // The ones' complement of the sum of everything before the checksum: S9030000FC has 03 +
        // 00 + 00 = 03, and ~03H is FCH.
        const auto expected = static_cast<uint8_t>(~sum);
        if (bytes.back() != expected)
            throw ImageFileError(line, "checksum " + hexByte(bytes.back()) +
                                           "H is wrong, the record needs " + hexByte(expected) +
                                           "H");
        uint64_t address = 0;
        for (size_t i = 0; i < width; ++i)
            address = address << 8 | bytes[1 + i];
        // Data starts after the count byte and the address.
        const auto dataBegin = bytes.begin() + 1 + static_cast<long>(width);
        switch (type) {
        case 1:
        case 2:
        case 3:
            ++dataRecords;
            // An empty data record is counted, but adds nothing to the image.
            if (dataBegin != bytes.end() - 1)
                records.push_back({line, address, {dataBegin, bytes.end() - 1}});
            break;
        case 5:
        case 6:
            // In S5 and S6 the address field holds the count of data records.
            if (address != dataRecords)
                throw ImageFileError(line, "the count record says " + std::to_string(address) +
                                               " data records, the file has " +
                                               std::to_string(dataRecords));
            break;
        case 7:
        case 8:
        case 9:
            // The start address of S7 to S9 is read but not kept.
            ended = true;
            break;
        // The header's contents are ignored.
        default: // S0, the header
            break;
        }
    });
    return detail::joinRecords(std::move(records));
}

std::string formatSRecord(const Image& image) {
    static constexpr char digit[] = "0123456789ABCDEF";
    // The last byte's address picks the data record type and is checked against the 32-bit limit.
    const uint64_t last = image.empty() ? 0 : image.back().end() - 1;
    if (last > UINT32_MAX)
        throw std::invalid_argument("S-records hold addresses up to FFFFFFFFH only");
    // A last address of 12345H needs 3 address bytes, so S2 records.
    const int dataType = last <= 0xFFFF ? 1 : last <= 0xFFFFFF ? 2 : 3;
    std::string out;
    out.reserve(imageByteCount(image) * 3 + 64);
    const auto record = [&](int type, uint64_t address, const uint8_t* data, size_t count) {
        const int width = addressBytes[type];
        uint8_t sum = 0;
        const auto put = [&](uint8_t b) {
            out += digit[b >> 4];
            out += digit[b & 15];
            sum = static_cast<uint8_t>(sum + b);
        };
        out += 'S';
        out += static_cast<char>('0' + type);
        // Address bytes, data and checksum: an S1 record of 16 data bytes counts 2 + 16 + 1 = 13H.
        put(static_cast<uint8_t>(width + count + 1));
        // The address is written big-endian in `width` bytes, the way parseSRecord reads it.
        for (int i = width - 1; i >= 0; --i)
            put(static_cast<uint8_t>(address >> (8 * i)));
        for (size_t i = 0; i < count; ++i)
            put(data[i]);
        // Ones' complement, matching the check in parseSRecord.
        put(static_cast<uint8_t>(~sum));
        out += '\n';
    };
    // An S0 header at address 0 that carries six ASCII bytes.
    static constexpr uint8_t header[] = {'p', 'a', 'r', 'v', 'e', 'x'};
    record(0, 0, header, sizeof header);
    uint64_t count = 0;
    for (const Segment& s : image) {
        // Records of at most 16 bytes, each one counted for the S5 or S6 record.
        for (size_t done = 0; done < s.bytes.size(); done += 16, ++count)
            record(dataType, s.address + done, s.bytes.data() + done,
                   std::min<size_t>(16, s.bytes.size() - done));
    }
    // Above FFFFFFH records no count record is written.
    if (count <= 0xFFFF)
        record(5, count, nullptr, 0);
    else if (count <= 0xFFFFFF)
        record(6, count, nullptr, 0);
    record(10 - dataType, 0, nullptr, 0); // S9 ends S1, S8 ends S2, S7 ends S3
    return out;
}

} // namespace parvex::toolbox
