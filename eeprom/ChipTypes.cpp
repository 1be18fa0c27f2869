// SPDX-License-Identifier: MIT
// Chip types found by their names and by the part names of the makers.
#include "ChipTypes.h"

#include <cctype>

namespace parvex::eeprom {

namespace {

bool consume(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

} // namespace

const ChipType* findChipType(std::string_view nameOrAlias) {
    std::string upper;
    for (char c : nameOrAlias)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string_view text = upper;
    // A maker's prefix, longest first so that CAT is not read as C.
    for (std::string_view maker : {"CAT", "AT", "BR", "FM", "M"})
        if (consume(text, maker))
            break;
    if (!consume(text, "24"))
        return nullptr;
    // The family letters; "C" last, as the others begin with it or stand apart.
    bool family = false;
    for (std::string_view letters : {"LC", "AA", "FC", "CS", "CW", "C"})
        if ((family = consume(text, letters)))
            break;
    if (!family && text.substr(0, 1) == "M")
        family = true; // M24M01: the Mbit size follows "24" at once
    // The size: decimal Kbit, or M01/M02 for Mbit parts (AT24CM01, M24M01).
    std::string_view size;
    if (text.size() >= 3 && text[0] == 'M' &&
        (text.substr(1, 2) == "01" || text.substr(1, 2) == "02")) {
        size = text[2] == '1' ? "1024" : "2048";
        text.remove_prefix(3);
    } else {
        size_t digits = 0;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
            ++digits;
        size = text.substr(0, digits);
        text.remove_prefix(digits);
    }
    if (!family || size.empty())
        return nullptr;
    // The rest: revision letters, then a '-' and anything (package, temperature grade).
    while (!text.empty() && std::isalpha(static_cast<unsigned char>(text[0])))
        text.remove_prefix(1);
    if (!text.empty() && text[0] != '-')
        return nullptr;
    // 1025 and 1026 parts put their block bit where the table's types do not.
    for (const ChipType& type : chipTypes())
        if (type.name.substr(3) == size)
            return &type;
    return nullptr;
}

std::string chipTypeHint() {
    return "24C01 ... 24C4096, or a part name such as AT24C02 or 24LC256";
}

} // namespace parvex::eeprom
