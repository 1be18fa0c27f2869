// SPDX-License-Identifier: MIT
// Hex pairs of a record line, and the data records of a file joined into an image.
#include "ImageRecords.h"

#include "Numbers.h"

#include <algorithm>

namespace parvex::toolbox {

ImageFileError::ImageFileError(size_t line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

ImageFileError::ImageFileError(const std::string& file, const ImageFileError& error)
    : std::runtime_error(file + ": " + error.what()), line_(error.line()) {}

uint64_t imageByteCount(const Image& image) {
    uint64_t count = 0;
    for (const Segment& s : image)
        count += s.bytes.size();
    return count;
}

namespace detail {

// `column` is where `text` starts on its line, so a bad pair at offset 4 with column 9 is reported
// at column 13. Trailing spaces and tabs are removed before the count must be even.
std::vector<uint8_t> hexPairs(std::string_view text, size_t line, size_t column) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.size() % 2 != 0)
        throw ImageFileError(line, "odd number of hex digits");
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigitValue(text[i]), low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            throw ImageFileError(line, "\"" + std::string(text.substr(i, 2)) +
                                           "\" is not a hex byte (column " +
                                           std::to_string(i + column) + ")");
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

Image joinRecords(std::vector<Record> records) {
    // Stable, so records at the same address keep file order; the overlap check then compares each
    // record only with the one sorted before it.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.address < b.address; });
    Image image;
    const Record* previous = nullptr;
    for (const Record& r : records) {
        if (previous && r.address < previous->address + previous->bytes.size()) {
            // Blames whichever of the two came later in the file, naming the earlier line.
            const Record& later = r.line > previous->line ? r : *previous;
            const Record& earlier = r.line > previous->line ? *previous : r;
            throw ImageFileError(later.line, "address " + hexAddress(r.address, 4) +
                                                 " was already given on line " +
                                                 std::to_string(earlier.line));
        }
        // A record starting where the last segment ends is appended; records at 0x00 and 0x10 of
        // 16 bytes each become one 32-byte segment.
        if (!image.empty() && image.back().end() == r.address)
            image.back().bytes.insert(image.back().bytes.end(), r.bytes.begin(), r.bytes.end());
        else
            image.push_back({r.address, r.bytes});
        // Points into the local vector, which is not changed during the loop.
        previous = &r;
    }
    return image;
}

} // namespace detail
} // namespace parvex::toolbox
