// SPDX-License-Identifier: MIT
// The verdict on a type given: the few reads that confirm it first, the whole detection
// only when they do not, to tell whether the chip leaves the type open or rules it out.
#include "TypePolicy.h"

#include <algorithm>

namespace parvex::eeprom {

namespace {

std::string names(const std::vector<const ChipType*>& types) {
    std::string text;
    for (const ChipType* t : types)
        text += (text.empty() ? "" : ", ") + std::string(t->name);
    return text;
}

bool among(const std::vector<const ChipType*>& types, const ChipType& type) {
    return std::any_of(types.begin(), types.end(), [&](const ChipType* t) { return *t == type; });
}

// The work on `type` reaches the cells meant when the detection points at it and every
// other candidate is a larger chip of the same framing (the same bytes in each part of it).
bool confirms(const Detection& d, const ChipType& type) {
    if (!d.type || !(*d.type == type) || d.certainty == Certainty::Unknown)
        return false;
    return std::all_of(d.candidates.begin(), d.candidates.end(), [&](const ChipType* t) {
        return t->capacity >= type.capacity && t->addressBytes == type.addressBytes &&
               t->blockBits == type.blockBits;
    });
}

// What confirmType() showed: the type, and the larger ones of its framing that hold the
// same bytes in each part, which reading cannot rule out.
Detection confirmed(const ChipType& type) {
    Detection found;
    found.type = &type;
    for (const ChipType& t : chipTypes())
        if (t.blockBits == type.blockBits && t.addressBytes == type.addressBytes &&
            t.capacity >= type.capacity)
            found.candidates.push_back(&t);
    found.certainty = found.candidates.size() == 1 ? Certainty::Certain : Certainty::Probable;
    found.blockBits = type.blockBits;
    found.addressBytes = type.addressBytes;
    const std::string name(type.name);
    found.reasons = {found.candidates.size() == 1
                         ? "the chip's block bits, address width and size are a " + name + "'s"
                         : "the chip's block bits and address width are a " + name +
                               "'s, and its addresses seem to wrap where one ends"};
    return found;
}

} // namespace

const char* typeFitName(TypeFit fit) {
    switch (fit) {
    case TypeFit::Confirmed:
        return "confirmed";
    case TypeFit::Unproven:
        return "unproven";
    case TypeFit::Contradicted:
        break;
    }
    return "contradicted";
}

std::string describeFound(const Detection& d) {
    if (d.candidates.size() == 1)
        return "a " + std::string(d.candidates.front()->name) + " (" + certaintyName(d.certainty) +
               ")";
    if (d.certainty == Certainty::Probable && d.type) {
        std::vector<const ChipType*> others;
        for (const ChipType* t : d.candidates)
            if (!(*t == *d.type))
                others.push_back(t);
        return "a " + std::string(d.type->name) + " (probable), or " +
               (others.size() == 1 ? "a " : "one of ") + names(others);
    }
    return "one of " + names(d.candidates);
}

TypeVerdict checkType(Adapter& adapter, uint32_t device, const ChipType& type,
                      const Progress& progress) {
    const std::string name(type.name);
    if (confirmType(adapter, device, type, progress))
        return {TypeFit::Confirmed, confirmed(type), "the fitted chip answers as a " + name};
    Detection found = detect(adapter, device, {}, progress);
    if (confirms(found, type))
        return {TypeFit::Confirmed, found, "the fitted chip answers as a " + name};
    if (among(found.candidates, type))
        return {TypeFit::Unproven, found,
                "the chip's contents do not show whether it is a " + name + "; it may be " +
                    describeFound(found)};
    const std::string reason =
        "the fitted chip answers like " + describeFound(found) + ", not a " + name;
    return {TypeFit::Contradicted, std::move(found), reason};
}

} // namespace parvex::eeprom
