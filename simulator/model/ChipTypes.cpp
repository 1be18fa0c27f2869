// SPDX-License-Identifier: MIT
// Names of the chip types, as the control command accepts them.
#include "ChipTypes.h"

#include <cctype>

namespace corvanex::sim {

// Matches the text against each type's name, uppercasing the text's characters, so "ab" finds a
// name stored as "AB"; failing that, one or two decimal digits give the type by number.
std::optional<int> parseChipType(std::string_view text) {
    for (int type = 0; type < chipTypeCount; ++type) {
        const std::string_view name = chipTypes()[type].name;
        bool same = name.size() == text.size();
        for (size_t i = 0; same && i < name.size(); ++i)
            same = std::toupper(static_cast<unsigned char>(text[i])) == name[i];
        if (same)
            return type;
    }
    // At most two digits, so the sum below stays far from overflowing.
    if (text.empty() || text.size() > 2)
        return std::nullopt;
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    // "07" is refused while "7" is taken, so each number has one spelling.
    if (text.size() == 2 && text[0] == '0')
        return std::nullopt;
    return isChipType(number) ? std::optional<int>(number) : std::nullopt;
}

} // namespace corvanex::sim
