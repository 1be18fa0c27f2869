// SPDX-License-Identifier: MIT
// What the two text formats share: hex pairs of a line, and joining the data records of
// a file into an image. Internal to the toolbox.
#pragma once

#include "Image.h"

namespace parvex::toolbox::detail {

struct Record {
    size_t line;
    uint64_t address;
    std::vector<uint8_t> bytes;
};

// The pairs of hex digits of `text` (a line without its end or lead character, trailing
// blanks allowed); `column` of the first digit for messages.
std::vector<uint8_t> hexPairs(std::string_view text, size_t line, size_t column);

// Sorted by address and joined where adjacent; an address given twice names both lines.
Image joinRecords(std::vector<Record> records);

// Calls `line` for each line that is not blank, with its number, its end of line gone.
template <class Each> size_t forEachLine(std::string_view text, Each each) {
    size_t number = 0;
    while (!text.empty()) {
        ++number;
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find_first_not_of(" \t") != std::string_view::npos)
            each(line, number);
    }
    return number;
}

} // namespace parvex::toolbox::detail
