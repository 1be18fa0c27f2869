// SPDX-License-Identifier: MIT
// Intel HEX in and out, and the choice of a file's format.
#include "ImageFile.h"

#include "Numbers.h"

#include <algorithm>
#include <cctype>

namespace parvex::cli {

namespace {

// Only the text is lowered, so the suffix must be given in lowercase. For example, "A.HEX" matches
// ".hex".
bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) !=
            suffix[i])
            return false;
    return true;
}

// Each record keeps its line number, so an overlap error can name both lines after sorting.
struct Record {
    size_t line;
    uint64_t address;
    std::vector<uint8_t> bytes;
};

// One line without its end of line: ':' then pairs of hex digits, blanks after them only.
std::vector<uint8_t> recordBytes(std::string_view text, size_t line) {
    // Trailing blanks are stripped, but leading ones are not, so an indented record fails the ':'
    // check. The caller skips blank lines, so front() has a character.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.front() != ':')
        throw HexFileError(line, "a record must start with ':'");
    text.remove_prefix(1);
    if (text.size() % 2 != 0)
        throw HexFileError(line, "odd number of hex digits");
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        // The reported column counts ':' as column 1, so the first pair (i = 0) is column 2.
        const int high = hexDigitValue(text[i]), low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            throw HexFileError(line, "\"" + std::string(text.substr(i, 2)) +
                                         "\" is not a hex byte (column " + std::to_string(i + 2) +
                                         ")");
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    // Five bytes is the minimum: the count, two address bytes, the type and the checksum.
    if (bytes.size() < 5)
        throw HexFileError(line, "the record is too short");
    if (bytes.size() != 5u + bytes[0])
        throw HexFileError(line, "the record says " + std::to_string(bytes[0]) +
                                     " data bytes but holds " + std::to_string(bytes.size() - 5));
    // All bytes, the checksum included, must add up to 0 mod 256. The needed checksum is the
    // stored one minus the sum. For example, a sum of 03H with checksum FFH needs FCH.
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum = static_cast<uint8_t>(sum + b);
    if (sum != 0) {
        const uint8_t expected = static_cast<uint8_t>(bytes.back() - sum);
        throw HexFileError(line, "checksum " + hexByte(bytes.back()) +
                                     "H is wrong, the record needs " + hexByte(expected) + "H");
    }
    return bytes;
}

} // namespace

std::optional<FileFormat> parseFileFormat(std::string_view text) {
    if (text == "bin")
        return FileFormat::Binary;
    if (text == "ihex" || text == "hex")
        return FileFormat::IntelHex;
    if (text == "dump")
        return FileFormat::Dump;
    return std::nullopt;
}

// Reached only for a value outside the enum. Such a value is named as binary.
const char* fileFormatName(FileFormat format) {
    switch (format) {
    case FileFormat::Binary:
        return "bin";
    case FileFormat::IntelHex:
        return "ihex";
    case FileFormat::Dump:
        return "dump";
    }
    return "bin";
}

// Only Intel HEX and binary are ever inferred from a name. A dump has to be asked for.
FileFormat fileFormatOfName(std::string_view fileName) {
    return endsWithNoCase(fileName, ".hex") || endsWithNoCase(fileName, ".ihex")
               ? FileFormat::IntelHex
               : FileFormat::Binary;
}

uint64_t imageByteCount(const Image& image) {
    uint64_t count = 0;
    for (const Segment& s : image)
        count += s.bytes.size();
    return count;
}

HexFileError::HexFileError(size_t line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

Image parseIntelHex(std::string_view text) {
    std::vector<Record> records;
    uint64_t base = 0;
    bool ended = false;
    size_t line = 0;
    // Blank lines are counted too, so error line numbers match the file as shown in an editor.
    while (!text.empty()) {
        ++line;
        const size_t newline = text.find('\n');
        std::string_view lineText = text.substr(0, newline);
        // A last line without a newline is taken whole.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (!lineText.empty() && lineText.back() == '\r')
            lineText.remove_suffix(1);
        // Whitespace-only lines are skipped everywhere, even after the end-of-file record.
        if (lineText.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        if (ended)
            throw HexFileError(line, "a record after the end-of-file record");
        const std::vector<uint8_t> bytes = recordBytes(lineText, line);
        const uint8_t count = bytes[0], type = bytes[3];
        // The offset is bytes 1 and 2, high byte first.
        const uint32_t offset = uint32_t(bytes[1]) << 8 | bytes[2];
        const auto needCount = [&](uint8_t wanted, const char* what) {
            if (count != wanted)
                throw HexFileError(line, std::string(what) + " record must hold " +
                                             std::to_string(wanted) + " bytes, not " +
                                             std::to_string(count));
        };
        switch (type) {
        case 0x00:
            // Empty data records are dropped, so no segment is ever empty.
            if (count > 0)
                records.push_back({line, base + offset, {bytes.begin() + 4, bytes.end() - 1}});
            break;
        case 0x01:
            needCount(0, "an end-of-file");
            ended = true;
            break;
        case 0x02:
            needCount(2, "an extended segment address");
            // A segment base is the value times 16, and a linear base is the value times 65536.
            // For example, 1000H gives 0x10000 as a segment base, and 0001H gives 0x10000 as a
            // linear base.
            base = (uint64_t(bytes[4]) << 8 | bytes[5]) << 4;
            break;
        case 0x04:
            needCount(2, "an extended linear address");
            base = (uint64_t(bytes[4]) << 8 | bytes[5]) << 16;
            break;
        // Start-address records are length-checked and then discarded.
        case 0x03:
        case 0x05:
            needCount(4, "a start address");
            break;
        default:
            throw HexFileError(line, "unknown record type " + hexByte(type) + "H");
        }
    }
    if (!ended)
        throw HexFileError(line + 1, "the file ends without an end-of-file record");

    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.address < b.address; });
    Image image;
    const Record* previous = nullptr;
    for (const Record& r : records) {
        // In sorted order, the first overlap always shows up between neighbours. The error names
        // the line that comes later in the file.
        if (previous && r.address < previous->address + previous->bytes.size()) {
            const Record& later = r.line > previous->line ? r : *previous;
            const Record& earlier = r.line > previous->line ? *previous : r;
            throw HexFileError(later.line, "address " + hexAddress(r.address, 4) +
                                               " was already given on line " +
                                               std::to_string(earlier.line));
        }
        // A record that starts exactly where the last segment ends is appended to it. For example,
        // records at 0x00..0x0F and 0x10..0x1F make one segment.
        if (!image.empty() && image.back().end() == r.address)
            image.back().bytes.insert(image.back().bytes.end(), r.bytes.begin(), r.bytes.end());
        else
            image.push_back({r.address, r.bytes});
        previous = &r;
    }
    return image;
}

std::string formatIntelHex(uint64_t start, const uint8_t* data, size_t size) {
    static constexpr char digit[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size * 3 + 64);
    // Each record's checksum is the negated byte sum, so all its bytes add up to 0 mod 256.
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
        put(static_cast<uint8_t>(-sum));
        out += '\n';
    };
    // block starts at 0, so no 04 record is written unless the start is 0x10000 or higher.
    uint64_t block = 0;
    size_t done = 0;
    while (done < size) {
        const uint64_t address = start + done;
        if ((address >> 16) != block) {
            block = address >> 16;
            const uint8_t upper[2] = {static_cast<uint8_t>(block >> 8),
                                      static_cast<uint8_t>(block)};
            record(0x04, 0, upper, 2);
        }
        // A record never crosses a 64 KiB boundary. For example, address 0x1FFF8 leaves room for 8
        // bytes, and the next record follows a new 04 record for block 2.
        const size_t room = 0x10000 - (address & 0xFFFF);
        const size_t count = std::min<size_t>({16, size - done, room});
        record(0x00, static_cast<uint16_t>(address), data + done, count);
        done += count;
    }
    // With no data this is the only record, giving ":00000001FF".
    record(0x01, 0, nullptr, 0);
    return out;
}

} // namespace parvex::cli
