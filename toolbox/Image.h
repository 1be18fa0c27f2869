// SPDX-License-Identifier: MIT
// Chip images: runs of bytes at chip addresses, and the file formats they are kept in
// (raw binary, Intel HEX, Motorola S-records), in memory and as files.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace parvex::toolbox {

// Dump is the hex listing, written only.
enum class FileFormat { Binary, IntelHex, SRecord, Dump };

// "bin", "ihex" (or "hex"), "srec", "dump".
std::optional<FileFormat> parseFileFormat(std::string_view text);
const char* fileFormatName(FileFormat format);
// By the name's ending, in any case: .hex and .ihex Intel HEX; .srec, .s19, .s28, .s37,
// .mot and .s S-records; anything else binary.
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

// A record that cannot be taken; `line` counts from 1. For both text formats.
class ImageFileError : public std::runtime_error {
public:
    ImageFileError(size_t line, const std::string& message);
    // The same, its message led by the file's name: "x.hex: line 3: ...".
    ImageFileError(const std::string& file, const ImageFileError& error);
    size_t line() const { return line_; }

private:
    size_t line_;
};
using HexFileError = ImageFileError;

// Data records (00) with extended segment (02) and extended linear (04) addresses; start
// address records (03, 05) are accepted and ignored. Every record's checksum is checked,
// an end-of-file record (01) must close the file, and no address may be given twice.
// Adjacent records are joined into one segment.
Image parseIntelHex(std::string_view text);

// Data records of 16 bytes that never cross a 64 KiB boundary, an extended linear address
// record before each 64 KiB block but the first (and before the first when it is not at
// 0), and the end-of-file record. Lines end in "\n".
std::string formatIntelHex(uint64_t start, const uint8_t* data, size_t size);
std::string formatIntelHex(const Image& image);

// S1, S2 and S3 data records, every checksum checked; S0 headers ignored; S5/S6 counts
// checked against the data records before them; an S7, S8 or S9 ends the file (optional,
// but nothing may follow it). No address may be given twice; adjacent records join.
Image parseSRecord(std::string_view text);

// An S0 header, data records of 16 bytes with the shortest address that holds the
// image's last address (S1 up to FFFFH, S2 up to FFFFFFH, else S3), an S5 (or S6) count
// and the matching S9, S8 or S7 end. Lines end in "\n". Addresses beyond 32 bits throw
// std::invalid_argument.
std::string formatSRecord(const Image& image);

// From the bytes of a file: binary gives one segment at `binaryStart` (none when empty).
// Throws ImageFileError for a malformed text file.
Image parseImage(FileFormat format, const std::vector<uint8_t>& file, uint64_t binaryStart = 0);
// The file's bytes. Binary holds the bytes from the image's first address to its end,
// any gap between segments filled with `gapFill`; Dump lists each segment.
std::string formatImage(FileFormat format, const Image& image, uint8_t gapFill = 0xFF);

// A file read and parsed; throws FileError or ImageFileError (its message prefixed with
// the file name). Text files larger than 64 MiB, and binaries larger than
// `maxBinarySize`, are refused.
Image loadImage(const std::string& path, FileFormat format, uint64_t binaryStart = 0,
                uint64_t maxBinarySize = UINT32_MAX);
inline Image loadImage(const std::string& path) {
    return loadImage(path, fileFormatOfName(path));
}
// Written whole or not at all, as OutputFile writes (new files by the umask, an existing
// file's mode kept). Throws FileError.
void saveImage(const std::string& path, FileFormat format, const Image& image);
inline void saveImage(const std::string& path, const Image& image) {
    saveImage(path, fileFormatOfName(path), image);
}

} // namespace parvex::toolbox
