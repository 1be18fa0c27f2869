// SPDX-License-Identifier: MIT
// The hex listing.
#include "HexListing.h"

#include "Numbers.h"

namespace parvex::toolbox {

std::string formatDump(uint64_t start, const uint8_t* data, size_t size) {
    const uint64_t end = start + size;
    // Adds hex digits until the last address fits: an end of 0x10000 needs 4 digits (last address
    // FFFF); 0x10001 needs 5.
    int width = 4;
    while (width < 16 && end > 0 && ((end - 1) >> (4 * width)) != 0)
        ++width;
    std::string out;
    // The first line starts at the multiple of 16 at or below start; start 0x13 gives a line at
    // 0x10 with three blank columns.
    for (uint64_t line = start & ~uint64_t(15); line < end; line += 16) {
        std::string address = hexAddress(line, width);
        // The last character of hexAddress's text is replaced with the colon.
        address.back() = ':'; // "0010:" rather than "0010H"
        std::string text = address + ' ';
        std::string ascii;
        for (uint64_t a = line; a < line + 16; ++a) {
            if (a < start || a >= end) {
                text += "   ";
                ascii += ' ';
                continue;
            }
            const uint8_t b = data[a - start];
            text += hexByte(b) + ' ';
            ascii += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
        }
        // Only the ASCII column is trimmed; the hex columns keep their blanks so every line stays
        // aligned.
        while (!ascii.empty() && ascii.back() == ' ')
            ascii.pop_back();
        out += text + " |" + ascii + "|\n";
    }
    return out;
}

} // namespace parvex::toolbox
