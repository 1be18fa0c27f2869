// SPDX-License-Identifier: MIT
// Chip images as files: raw binary, and Intel HEX with its record checksums.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace parvex::cli {

enum class FileFormat { Binary, IntelHex, Dump };

// "bin", "ihex" (or "hex"), "dump".
std::optional<FileFormat> parseFileFormat(std::string_view text);
const char* fileFormatName(FileFormat format);
// Intel HEX for a name ending in .hex or .ihex (any case), else binary.
FileFormat fileFormatOfName(std::string_view fileName);

// Runs of bytes at chip addresses: sorted, apart from one another, none empty.
struct Segment {
    uint64_t address = 0;
    std::vector<uint8_t> bytes;
    uint64_t end() const { return address + bytes.size(); }
    bool operator==(const Segment&) const = default;
};
using Image = std::vector<Segment>;

uint64_t imageByteCount(const Image& image);

// A record that cannot be taken; `line` counts from 1.
class HexFileError : public std::runtime_error {
public:
    HexFileError(size_t line, const std::string& message);
    size_t line() const { return line_; }

private:
    size_t line_;
};

// Data records (00) with extended segment (02) and extended linear (04) addresses; start
// address records (03, 05) are accepted and ignored. Every record's checksum is checked,
// an end-of-file record (01) must close the file, and no address may be given twice.
// Adjacent records are joined into one segment.
Image parseIntelHex(std::string_view text);

// Data records of 16 bytes that never cross a 64 KiB boundary, an extended linear address
// record before each 64 KiB block but the first (and before the first when it is not at
// 0), and the end-of-file record. Lines end in "\n".
std::string formatIntelHex(uint64_t start, const uint8_t* data, size_t size);

} // namespace parvex::cli
