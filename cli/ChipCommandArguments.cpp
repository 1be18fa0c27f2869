// SPDX-License-Identifier: MIT
// The arguments of the whole-chip commands: read, write, verify, erase and blank.
#include "ChipCommandArguments.h"

#include "ChipTypes.h"
#include "CommandChecks.h"
#include "Numbers.h"

#include <CLI/CLI.hpp>

namespace parvex::cli {

namespace {

using toolbox::hexAddress;

// Indexes chipTypes() with the int that chipType() returns, so it must not be called with
// autoChipType; every caller checks for that first.
const eeprom::ChipType& chipOf(int type) {
    return eeprom::chipTypes()[static_cast<size_t>(type)];
}

std::string endOf(const eeprom::ChipType& chip) {
    // The last address is capacity - 1; for a capacity of 100H, the message names FFH.
    return "the end of the " + std::string(chip.name) + ", whose last address is " +
           hexAddress(chip.capacity - 1, 4);
}

void declareChip(CLI::App& c, Words& w, Request& r, bool autoAllowed) {
    // One declaration serves all five commands; autoAllowed only changes the help text, and the
    // word "auto" itself is accepted or refused later in checkChip.
    c.add_option("-c,--chip", w.type,
                 autoAllowed ? "chip type 24C01 ... 24C4096, a part name, or auto"
                             : "chip type 24C01 ... 24C4096, or a part name")
        ->required();
    // Bound directly to the Request, with no text to check.
    c.add_flag("--force", r.force,
               "do not check the type against the fitted chip; on a Linux bus also use an "
               "address a kernel driver holds");
}

void declareStart(CLI::App& c, Words& w) {
    c.add_option("-s,--start", w.start, "first chip address (default 0)");
}

void declareImage(CLI::App& c, Words& w) {
    c.add_option("FILE", w.file, "the image, - for stdin")->required();
    c.add_option("-f,--format", w.format, "bin, ihex or srec (default: by the file name)");
}

void declareFill(CLI::App& c, Words& w) {
    c.add_option("--fill", w.fill, "the byte or pattern (default FFH; DEADBEEF repeats)");
}

void declareNoVerify(CLI::App& c, Words& w, const char* help) {
    c.add_flag("--no-verify", w.noVerify, help);
}

// The type, and START against it here; the image against it once the file is read.

void checkChip(const Words& w, Request& r, bool autoAllowed) {
    // "auto" comes back as autoChipType only for read, verify and blank; write and erase pass
    // false, so there it is an unknown type.
    r.eepromType = chipType(w.type, autoAllowed);
    if (!w.start.empty()) {
        // r.startGiven tells a START given as 0 apart from the default.
        r.start = static_cast<uint32_t>(number("START", w.start, UINT32_MAX));
        r.startGiven = true;
    }
    // With -c auto no capacity is known yet, so START is not checked here.
    if (r.eepromType != autoChipType && r.start >= chipOf(r.eepromType).capacity)
        throw BadArgument{"START " + hexAddress(r.start) + " is past " +
                          endOf(chipOf(r.eepromType))};
}

// An empty word means no -n was given: r.length and r.lengthGiven are left untouched, which by the
// help text means reading to the end of the chip.
void checkLength(const Words& w, Request& r) {
    if (w.length.empty())
        return;
    // Read with size(), so the count forms such as 4k or 1M are accepted.
    const auto n = size("LENGTH", w.length, UINT32_MAX);
    if (n == 0)
        throw BadArgument{"LENGTH 0: nothing to read"};
    if (r.eepromType != autoChipType) {
        const auto& chip = chipOf(r.eepromType);
        // checkChip has already ensured that START is below the capacity, so the subtraction
        // cannot wrap. For example, with a capacity of 100H and START F0H, only 10H bytes are
        // left, and a LENGTH of 20H is refused.
        if (n > chip.capacity - r.start)
            throw BadArgument{"LENGTH " + hexAddress(n) + " from START " + hexAddress(r.start) +
                              " runs past " + endOf(chip)};
    }
    r.length = static_cast<uint32_t>(n);
    r.lengthGiven = true;
}

void checkFill(const CLI::App& c, const Words& w, Request& r) {
    // Only an explicit --fill replaces r.fill; without it the Request keeps its own value.
    if (c.count("--fill"))
        r.fill = fillPattern(w.fill);
}

void checkImageCommand(const Words& w, Request& r, bool autoAllowed) {
    checkChip(w, r, autoAllowed);
    r.file = w.file;
    // A dump is refused here, because write and verify read an image; only checkRead allows a
    // dump.
    r.format = format(w.format, false);
    // erase sets this flag the same way, from its own --no-verify.
    r.verifyAfterWrite = !w.noVerify;
}

} // namespace

void declareRead(CLI::App& c, Words& w, Request& r) {
    declareChip(c, w, r, true);
    declareStart(c, w);
    // Stored as text and checked in checkLength, after checkChip has set the type and START.
    c.add_option("-n,--length", w.length, "bytes to read (default: to the end of the chip)");
    c.add_option("-o,--output", w.file, "file to write, - for stdout (default: stdout)");
    c.add_option("-f,--format", w.format, "bin, ihex, srec or dump");
}

void checkRead(const CLI::App&, const Words& w, Request& r) {
    // checkChip must run before checkLength, which needs r.eepromType and r.start.
    checkChip(w, r, true);
    checkLength(w, r);
    r.file = w.file;
    r.format = format(w.format, true);
}

void declareWrite(CLI::App& c, Words& w, Request& r) {
    declareChip(c, w, r, false);
    declareStart(c, w);
    declareImage(c, w);
    declareNoVerify(c, w, "do not read back and compare");
    // Bound directly to the Request, like --force.
    c.add_flag("--changed-only", r.changedOnly, "read first, write only the pages that differ");
}

void declareVerify(CLI::App& c, Words& w, Request& r) {
    declareChip(c, w, r, true);
    declareStart(c, w);
    declareImage(c, w);
    c.add_flag("--all", r.allDifferences, "list every difference, not only the first");
}

void checkWrite(const CLI::App&, const Words& w, Request& r) {
    // The only difference from checkVerify is that write refuses auto: a write needs a type that
    // is named.
    checkImageCommand(w, r, false);
}

void checkVerify(const CLI::App&, const Words& w, Request& r) {
    checkImageCommand(w, r, true);
}

void declareErase(CLI::App& c, Words& w, Request& r) {
    declareChip(c, w, r, false);
    declareFill(c, w);
    declareNoVerify(c, w, "do not read back and compare");
}

void checkErase(const CLI::App& c, const Words& w, Request& r) {
    // Erase refuses auto, while blank allows it.
    checkChip(w, r, false);
    checkFill(c, w, r);
    r.verifyAfterWrite = !w.noVerify;
}

void declareBlank(CLI::App& c, Words& w, Request& r) {
    declareChip(c, w, r, true);
    declareFill(c, w);
}

void checkBlank(const CLI::App& c, const Words& w, Request& r) {
    checkChip(w, r, true);
    checkFill(c, w, r);
}

} // namespace parvex::cli
