// SPDX-License-Identifier: MIT
// The choice of a file's format, and images to and from files in each format.
#include "Files.h"
#include "HexListing.h"
#include "Image.h"

#include <cctype>

namespace parvex::toolbox {

namespace {

// Lowercases only `text`, so each suffix must be given in lower case; "FW.HEX" matches ".hex".
bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) !=
            suffix[i])
            return false;
    return true;
}

// Text formats take about 2.8 characters a byte; far beyond the largest chip's share is
// not an image.
constexpr uint64_t maxTextFileSize = 64u << 20;

} // namespace

// Exact and case-sensitive: "HEX" gives nullopt.
std::optional<FileFormat> parseFileFormat(std::string_view text) {
    if (text == "bin")
        return FileFormat::Binary;
    if (text == "ihex" || text == "hex")
        return FileFormat::IntelHex;
    if (text == "srec")
        return FileFormat::SRecord;
    if (text == "dump")
        return FileFormat::Dump;
    return std::nullopt;
}

const char* fileFormatName(FileFormat format) {
    switch (format) {
    case FileFormat::Binary:
        return "bin";
    case FileFormat::IntelHex:
        return "ihex";
    case FileFormat::SRecord:
        return "srec";
    case FileFormat::Dump:
        return "dump";
    }
    // Reached only by a value outside the enumerators.
    return "bin";
}

FileFormat fileFormatOfName(std::string_view fileName) {
    for (const char* ending : {".hex", ".ihex"})
        if (endsWithNoCase(fileName, ending))
            return FileFormat::IntelHex;
    // "a.s19" and "a.s" are S-records; "a.bin" or a name with no dot is binary.
    for (const char* ending : {".srec", ".s19", ".s28", ".s37", ".mot", ".s"})
        if (endsWithNoCase(fileName, ending))
            return FileFormat::SRecord;
    return FileFormat::Binary;
}

Image parseImage(FileFormat format, const std::vector<uint8_t>& file, uint64_t binaryStart) {
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    switch (format) {
    case FileFormat::IntelHex:
        return parseIntelHex(text);
    case FileFormat::SRecord:
        return parseSRecord(text);
    case FileFormat::Binary:
    // Dump is written only, so its bytes are taken as a raw binary segment.
    case FileFormat::Dump:
        break;
    }
    // An empty file gives no segment, because a segment is never empty.
    if (file.empty())
        return {};
    return {{binaryStart, file}};
}

std::string formatImage(FileFormat format, const Image& image, uint8_t gapFill) {
    switch (format) {
    case FileFormat::IntelHex:
        return formatIntelHex(image);
    case FileFormat::SRecord:
        return formatSRecord(image);
    case FileFormat::Dump: {
        std::string out;
        for (const Segment& s : image)
            out += formatDump(s.address, s.bytes.data(), s.bytes.size());
        return out;
    }
    case FileFormat::Binary:
        break;
    }
    std::string out;
    if (image.empty())
        return out;
    out.reserve(image.back().end() - image.front().address);
    for (const Segment& s : image) {
        // Pads from the bytes written so far up to the segment's offset. Segments of 4 bytes at
        // 0x100 and 2 at 0x108: no padding, 4 bytes, then 0x108-0x100-4 = 4 gap bytes, then 2; 10
        // bytes in all, as reserved.
        out.append(s.address - image.front().address - out.size(), static_cast<char>(gapFill));
        out.append(s.bytes.begin(), s.bytes.end());
    }
    return out;
}

Image loadImage(const std::string& path, FileFormat format, uint64_t binaryStart,
                uint64_t maxBinarySize) {
    const bool text = format == FileFormat::IntelHex || format == FileFormat::SRecord;
    // Dump counts as binary here and takes maxBinarySize.
    const auto bytes = readFile(path, text ? maxTextFileSize : maxBinarySize);
    try {
        return parseImage(format, bytes, binaryStart);
    } catch (const ImageFileError& e) {
        // Only parse errors gain the path prefix; a FileError from readFile already names the
        // path.
        throw ImageFileError(path, e);
    }
}

void saveImage(const std::string& path, FileFormat format, const Image& image) {
    // Opened before formatting, so an unwritable path is refused first; if formatImage throws, the
    // destructor removes the temporary and the old file stays.
    OutputFile file(path);
    file.commit(formatImage(format, image));
}

} // namespace parvex::toolbox
