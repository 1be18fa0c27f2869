// SPDX-License-Identifier: MIT
// Detection for the command line.
#include "ChipCheck.h"

#include "Detect.h"
#include "Numbers.h"

#include <ostream>

namespace parvex::cli {

namespace {

using nlohmann::json;

std::string names(const std::vector<const eeprom::ChipType*>& types) {
    std::string text;
    for (const eeprom::ChipType* t : types)
        text += (text.empty() ? "" : ", ") + std::string(t->name);
    return text;
}

std::string found(const eeprom::Detection& d) {
    if (d.candidates.size() == 1)
        return "a " + std::string(d.type->name) + " (" + eeprom::certaintyName(d.certainty) + ")";
    return "one of " + names(d.candidates);
}

} // namespace

const eeprom::ChipType& chipForWork(const Request& r, Adapter& adapter, Console& c) {
    if (r.eepromType != autoChipType && r.force)
        return eeprom::chipTypes()[static_cast<size_t>(r.eepromType)];
    // The few reads that confirm the type given come first; the whole detection only when
    // they do not, to name what the chip is. On a 24C512 that is 6 transfers instead of 15,
    // a whole-chip read being 16.
    if (r.eepromType != autoChipType) {
        const eeprom::ChipType& given = eeprom::chipTypes()[static_cast<size_t>(r.eepromType)];
        if (eeprom::confirmType(adapter, r.adapterIndex, given))
            return given;
    }
    const eeprom::Detection d = eeprom::detect(adapter, r.adapterIndex);
    if (r.eepromType == autoChipType) {
        if (d.candidates.size() != 1)
            throw Failure{exitFailed, "cannot tell which chip is fitted: it answers like " +
                                          found(d) + "; give -c TYPE, or run detect --probe-write"};
        if (!r.quiet && !r.json)
            c.err << "Found " << found(d) << ".\n";
        return *d.type;
    }
    const eeprom::ChipType& given = eeprom::chipTypes()[static_cast<size_t>(r.eepromType)];
    for (const eeprom::ChipType* t : d.candidates) {
        if (!(*t == given))
            continue;
        // Not contradicted, but not confirmed either: say so, and go on as told.
        if (d.candidates.size() > 1 && !r.quiet && !r.json)
            c.err << "parvex-cli: warning: the chip's contents do not show whether it is a "
                  << given.name << "; it may be " << found(d) << ".\n";
        return given;
    }
    throw Failure{exitFailed, "the fitted chip answers like " + found(d) + ", not a " +
                                  std::string(given.name) + "; give -c " +
                                  std::string(d.type ? d.type->name : "TYPE") +
                                  ", or --force to go on all the same"};
}

json runDetect(const Request& r, Adapter& adapter, Console& c) {
    eeprom::DetectOptions options;
    options.probeWrite = r.probeWrite;
    eeprom::Progress progress;
    progress.cancelled = c.stopRequested;
    const eeprom::Detection d = eeprom::detect(adapter, r.adapterIndex, options, progress);
    json candidates = json::array();
    for (const eeprom::ChipType* t : d.candidates)
        candidates.push_back(t->name);
    json result{{"command", "detect"},
                {"type", d.candidates.size() == 1 ? json(d.type->name) : json(nullptr)},
                {"certainty", eeprom::certaintyName(d.certainty)},
                {"candidates", candidates},
                {"answering", d.answering},
                {"blockBits", d.blockBits},
                {"addressBytes", d.addressBytes},
                {"probed", d.probed},
                {"reasons", d.reasons},
                {"busBytes", d.busBytes}};
    if (!r.json) {
        if (d.candidates.size() == 1)
            c.out << d.type->name << " (" << eeprom::certaintyName(d.certainty) << ")\n";
        else
            c.out << "unknown: " << names(d.candidates) << '\n';
        if (!r.quiet)
            for (const std::string& reason : d.reasons)
                c.out << "  " << reason << '\n';
    }
    if (d.candidates.size() != 1)
        throw Failure{exitFailed,
                      "cannot tell which of " + names(d.candidates) + " is fitted" +
                          (r.probeWrite ? "" : "; --probe-write tells them apart"),
                      result};
    return result;
}

} // namespace parvex::cli
