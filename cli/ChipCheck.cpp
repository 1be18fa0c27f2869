// SPDX-License-Identifier: MIT
// Detection for the command line.
#include "ChipCheck.h"

#include "Detect.h"
#include "Numbers.h"
#include "TypePolicy.h"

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

// The candidates but the probable type.
std::string others(const eeprom::Detection& d) {
    std::vector<const eeprom::ChipType*> rest;
    for (const eeprom::ChipType* t : d.candidates)
        if (!(*t == *d.type))
            rest.push_back(t);
    return names(rest);
}

} // namespace

const eeprom::ChipType& chipForWork(const Request& r, Adapter& adapter, Console& c) {
    if (r.eepromType != autoChipType) {
        const eeprom::ChipType& given = eeprom::chipTypes()[static_cast<size_t>(r.eepromType)];
        if (r.force)
            return given;
        const eeprom::TypeVerdict verdict = eeprom::checkType(adapter, r.adapterIndex, given);
        switch (verdict.fit) {
        case eeprom::TypeFit::Confirmed:
            return given;
        case eeprom::TypeFit::Unproven:
            // Not contradicted, but not confirmed either: say so, and go on as told.
            if (!r.quiet && !r.json)
                c.err << "parvex-cli: warning: " << verdict.reason << ".\n";
            return given;
        case eeprom::TypeFit::Contradicted:
            break;
        }
        const eeprom::ChipType* found = verdict.found.type;
        throw Failure{exitFailed, verdict.reason + "; give -c " +
                                      std::string(found ? found->name : "TYPE") +
                                      ", or --force to go on all the same"};
    }
    const eeprom::Detection d = eeprom::detect(adapter, r.adapterIndex);
    if (d.certainty != eeprom::Certainty::Certain)
        throw Failure{exitFailed, "cannot tell which chip is fitted: it answers like " +
                                      eeprom::describeFound(d) +
                                      "; give -c TYPE, or run detect --probe-write"};
    if (!r.quiet && !r.json)
        c.err << "Found " << eeprom::describeFound(d) << ".\n";
    return *d.type;
}

namespace {

// SIGTERM and SIGHUP held off for the life of the object (see Console::deferStops).
class StopsDeferred {
public:
    StopsDeferred(Console& console, bool on)
        : console_(on && console.deferStops ? &console : nullptr) {
        if (console_)
            console_->deferStops(true);
    }
    ~StopsDeferred() {
        if (console_)
            console_->deferStops(false);
    }
    StopsDeferred(const StopsDeferred&) = delete;
    StopsDeferred& operator=(const StopsDeferred&) = delete;

private:
    Console* console_;
};

} // namespace

json runDetect(const Request& r, Adapter& adapter, Console& c) {
    eeprom::DetectOptions options;
    options.probeWrite = r.probeWrite;
    eeprom::Progress progress;
    progress.cancelled = c.stopRequested;
    // A probe write changes the chip for a moment: a SIGTERM or SIGHUP then waits, as during
    // a write, for the engine to put the byte back and stop.
    const StopsDeferred deferred(c, r.probeWrite);
    const eeprom::Detection d = eeprom::detect(adapter, r.adapterIndex, options, progress);
    json candidates = json::array();
    for (const eeprom::ChipType* t : d.candidates)
        candidates.push_back(t->name);
    // A probable type is named, with the others left: only an unknown one fails.
    const bool named = d.certainty != eeprom::Certainty::Unknown;
    json result{{"command", "detect"},
                {"type", named ? json(d.type->name) : json(nullptr)},
                {"certainty", eeprom::certaintyName(d.certainty)},
                {"candidates", candidates},
                {"answering", d.answering},
                {"blockBits", d.blockBits},
                {"addressBytes", d.addressBytes},
                {"probed", d.probed},
                {"reasons", d.reasons},
                {"busBytes", d.busBytes}};
    if (!r.json) {
        if (d.certainty == eeprom::Certainty::Certain)
            c.out << d.type->name << " (certain)\n";
        else if (named)
            c.out << d.type->name << " (probable), or " << others(d) << '\n';
        else
            c.out << "unknown: " << names(d.candidates) << '\n';
        if (!r.quiet)
            for (const std::string& reason : d.reasons)
                c.out << "  " << reason << '\n';
    }
    if (!named)
        throw Failure{exitFailed,
                      "cannot tell which of " + names(d.candidates) + " is fitted" +
                          (r.probeWrite ? "" : "; --probe-write tells them apart"),
                      result};
    return result;
}

} // namespace parvex::cli
