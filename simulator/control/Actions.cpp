// SPDX-License-Identifier: MIT
// The commands of corvanex-sim: each checks its words, then changes or lists the state.
// Hex numbers follow the tools' one rule (Numbers.h); counts are decimal, as the help
// says.
#include "Actions.h"

#include "ChipTypes.h"
#include "HexListing.h"
#include "ImageFile.h"
#include "Numbers.h"
#include "StateStore.h"
#include "StatusReport.h"
#include "WireTrace.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace corvanex::sim {

using parvex::toolbox::formatDump;
using parvex::toolbox::hexAddress;
using parvex::toolbox::hexByte;

// Each of these twenty words has its own branch in runAction below. A name added here without a
// branch there reaches the final "Unknown command" refusal.
const std::vector<std::string> commandNames = {
    "status",   "plug",           "unplug",    "chip",        "wp",
    "switches", "dump",           "load",      "save",        "timing",
    "twr",      "fail-transfers", "fail-open", "short-count", "nak",
    "nak-byte", "clear-faults",   "trace",     "devices",     "reset"};

// Reads unsigned decimal digits only, with no sign, space, prefix or trailing text. The value must
// be at most `max`. For example, "007" gives 7, while "12x", "" and "-1" give nullopt. A value
// past the uint64_t range fails in from_chars, so it never wraps.
std::optional<uint64_t> parseDecimal(std::string_view text, uint64_t max) {
    // Twenty characters is the digit count of the largest uint64_t, so longer text is refused
    // before parsing, even when it is only leading zeros.
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // `ec` catches text that does not start with a digit and values that overflow. The `end` check
    // catches trailing characters that from_chars left unread, such as "12x".
    if (ec != std::errc() || end != text.data() + text.size() || value > max)
        return std::nullopt;
    return value;
}

namespace {

// A hex number, or UsageError: `refusal`, then what is wrong with it and the rule.
uint64_t hexNumber(const std::string& what, const std::string& text, uint64_t max,
                   const std::string& refusal) {
    // readNumber applies the shared hex rule from Numbers.h. On failure, the refusal becomes
    // "<refusal>: <numberMessage text>.", so every caller's sentence ends with the rule that was
    // broken.
    const auto parsed = parvex::toolbox::readNumber(text, max);
    if (!parsed)
        throw UsageError{refusal + ": " + parvex::toolbox::numberMessage(what, text, parsed, max) +
                         "."};
    return parsed.value;
}

// Whether `text` ends in `tail` (lower case), in any case: "400kHz", "5MS".
bool endsWith(std::string_view text, std::string_view tail) {
    // Only the characters of `text` are folded to lower case, so `tail` must already be lower
    // case. The size test comes first so the iterator never starts before text.begin(). For
    // example, "400kHz" ends in "hz" because 'H' folds to 'h'.
    return text.size() >= tail.size() &&
           std::equal(
               tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
               [](char t, char c) { return t == std::tolower(static_cast<unsigned char>(c)); });
}

// words[0] is the command word and the rest are its arguments. The message says "an argument" only
// when exactly one is the minimum; "takes no arguments" is used only when none are allowed.
void expectArguments(const std::vector<std::string>& words, size_t min, size_t max) {
    const size_t given = words.size() - 1;
    if (given < min)
        throw UsageError{"\"" + words[0] + "\" needs " +
                         (min == 1 ? std::string("an argument") : "more arguments") + "."};
    if (given > max)
        throw UsageError{"\"" + words[0] + "\" takes " +
                         (max == 0 ? std::string("no arguments") : "fewer arguments") + "."};
}

// Callers first ensure that words[1] exists. Only the exact lower-case "on" and "off" are
// accepted.
bool onOff(const std::vector<std::string>& words) {
    if (words[1] != "on" && words[1] != "off")
        throw UsageError{"\"" + words[0] + "\" needs on or off, not \"" + words[1] + "\"."};
    return words[1] == "on";
}

void runTrace(const std::vector<std::string>& words, SimControl& control, std::ostream& out) {
    // Allows one or two arguments for every subcommand. The on/off branch narrows this to exactly
    // one, and vcd requires exactly two.
    expectArguments(words, 1, 2);
    const std::string& what = words[1];
    if (what == "on" || what == "off") {
        expectArguments(words, 1, 1);
        control.setTrace(what == "on");
        out << (what == "on" ? "The wire trace is on and starts empty.\n"
                             : "The wire trace is off; what it recorded is kept.\n");
    } else if (what == "show") {
        // A count of 0 stands for "no count given". An explicit 0 is refused below, so that value
        // can only come from the default.
        std::optional<uint64_t> count = 0;
        // The assignment happens inside the test: the parse runs first, then zero is rejected.
        // "trace show 5" passes 5, while "trace show 0" and "trace show x" are refused.
        if (words.size() > 2 && (!(count = parseDecimal(words[2], UINT32_MAX)) || *count == 0))
            throw UsageError{"\"trace show\" needs a count of transactions, not \"" + words[2] +
                             "\"."};
        listTrace(control.readTrace(), static_cast<size_t>(*count), out);
    } else if (what == "vcd") {
        if (words.size() != 3)
            throw UsageError{"\"trace vcd\" needs a file name."};
        // The trace is read once, so the file written and the count reported come from the same
        // copy.
        const WireTrace trace = control.readTrace();
        std::ostringstream text;
        writeVcd(trace, text);
        const std::string vcd = text.str();
        try {
            // Written as a chip image is saved: whole or not at all, never through a link.
            saveImageFile(words[2], std::vector<uint8_t>(vcd.begin(), vcd.end()));
        } catch (const ImageFileRefused& e) {
            // A refusal from the file code is rethrown as UsageError, so it is reported like any
            // other wrong word.
            throw UsageError{e.what()};
        }
        size_t i2c = 0;
        // Adding the bool counts only I2C transactions. Records on any other bus are still written
        // but not counted in the reply.
        for (const auto& t : trace.transactions)
            i2c += t.bus == WireBus::I2c;
        out << "Wrote " << i2c << " I2C transaction" << (i2c == 1 ? "" : "s") << " to " << words[2]
            << ".\n";
    } else {
        throw UsageError{"\"trace\" needs on, off, show [N] or vcd FILE, not \"" + what + "\"."};
    }
}

} // namespace

// Dispatches on words[0]. Every branch that calls a setter on `control` first checks its words and
// throws UsageError if they are wrong, so a refused setting leaves the state as it was. `json`
// affects only status.
void runAction(const std::vector<std::string>& words, bool json, SimControl& control,
               std::ostream& out) {
    const std::string& command = words[0];
    if (command == "status") {
        // The JSON choice arrives through `json`, not through `words`, so any word after "status"
        // is refused.
        if (words.size() > 1)
            throw UsageError{"\"status\" takes only --json, not \"" + words[1] + "\"."};
        const SimStatus status = control.status();
        json ? printStatusJson(status, control.stateDir(), out)
             : printStatus(status, control.stateDir(), out);
    } else if (command == "plug" || command == "unplug") {
        expectArguments(words, 0, 0);
        command == "plug" ? control.plug() : control.unplug();
        out << (command == "plug" ? "The adapter is plugged in.\n"
                                  : "The adapter is pulled out.\n");
    } else if (command == "chip") {
        expectArguments(words, 1, 1);
        const auto type = parseChipType(words[1]);
        if (!type)
            throw UsageError{"Unknown chip type \"" + words[1] +
                             "\": use 24C01 ... 24C4096 or a number from 0 to 12."};
        control.setChipType(*type);
        out << "Fitted an erased " << chipType(*type).name << ".\n";
        if (const std::string note = chipLayoutNote(*type); !note.empty())
            out << "Note: " << note << ".\n";
    } else if (command == "switches") {
        expectArguments(words, 1, 1);
        // The switches take one hex byte, and the reply prints it back with an H suffix.
        const auto value =
            hexNumber("HEX", words[1], 0xFF, "The switches must be a hex byte from 00 to FF");
        control.setSwitches(static_cast<uint8_t>(value));
        out << "The switches are set to " << hexByte(static_cast<uint8_t>(value)) << "H.\n";
    } else if (command == "dump") {
        expectArguments(words, 0, 2);
        // The start defaults to 0. An empty length means "to the end of the chip".
        std::optional<uint64_t> start = 0, length;
        if (words.size() > 1)
            start =
                hexNumber("START", words[1], UINT32_MAX, "The start address must be a hex number");
        if (words.size() > 2)
            length = hexNumber("LENGTH", words[2], UINT32_MAX, "The length must be a hex number");
        const std::vector<uint8_t> chip = control.readChip();
        // Checking this first also refuses any dump of an empty chip. It guarantees that
        // `chip.size() - *start` below cannot underflow.
        if (*start >= chip.size())
            throw UsageError{"The start address is beyond the chip, which holds " +
                             std::to_string(chip.size()) + " bytes."};
        if (!length)
            length = chip.size() - *start;
        // Example with a 256-byte chip: "dump F0" lists 0x10 bytes from F0, while "dump F0 20" is
        // refused because 0x20 exceeds the 0x10 bytes left.
        if (*length > chip.size() - *start)
            throw UsageError{"The listing would run past the end of the chip, which holds " +
                             std::to_string(chip.size()) + " bytes."};
        out << formatDump(*start, chip.data() + *start, static_cast<size_t>(*length));
    } else if (command == "load") {
        expectArguments(words, 1, 1);
        const SimStatus status = control.status();
        std::vector<uint8_t> image;
        try {
            // The image is checked against the fitted chip's capacity and name, taken from status,
            // before anything is written. A refused file leaves the chip unchanged.
            image = readImageFile(words[1], status.chipCapacity,
                                  std::string(chipType(status.chipType).name));
        } catch (const ImageFileRefused& e) {
            throw UsageError{e.what()};
        }
        control.writeChip(image);
        out << "Loaded " << image.size() << " bytes into the chip.\n";
    } else if (command == "save") {
        expectArguments(words, 1, 1);
        const std::vector<uint8_t> chip = control.readChip();
        try {
            saveImageFile(words[1], chip);
        } catch (const ImageFileRefused& e) {
            throw UsageError{e.what()};
        }
        out << "Saved " << chip.size() << " bytes of the chip to " << words[1] << ".\n";
    } else if (command == "timing") {
        expectArguments(words, 1, 1);
        // A clock of 0 stands for "off". It is passed to setTiming as is, and the reply tests it
        // to choose the "off" sentence.
        std::optional<uint32_t> clock = 0;
        if (words[1] != "off" && !(clock = parseClockHz(words[1])))
            throw UsageError{"The timing must be off or a clock from 1 kHz to 5 MHz (100k, "
                             "400k, 1000k, 1M, 400000), not \"" +
                             words[1] + "\"."};
        control.setTiming(*clock);
        out << (*clock ? "Wire timing is on, I2C at " + std::to_string(*clock) + " Hz.\n"
                       : std::string("Wire timing is off.\n"));
    } else if (command == "twr") {
        expectArguments(words, 1, 1);
        // parseMilliseconds returns microseconds, so "2.5" becomes 2500.
        const auto us = parseMilliseconds(words[1]);
        if (!us)
            throw UsageError{"The write cycle time must be from 0 to 100 ms, not \"" + words[1] +
                             "\"."};
        control.setWriteCycleTime(*us);
        // The reply echoes the user's own text and adds " ms" only when no unit was typed. "5"
        // prints "5 ms", and "5MS" prints "5MS".
        out << "The chip's write cycle time is " << words[1]
            << (endsWith(words[1], "ms") ? "" : " ms") << ".\n";
    } else if (command == "wp") {
        expectArguments(words, 1, 1);
        const bool on = onOff(words);
        control.setWriteProtect(on);
        out << (on ? "Write protect is on: the chip keeps its contents.\n"
                   : "Write protect is off.\n");
    } else if (command == "fail-transfers" || command == "short-count") {
        expectArguments(words, 1, 1);
        const auto count = parseDecimal(words[1], UINT32_MAX);
        if (!count)
            throw UsageError{"\"" + command + "\" needs a decimal count, not \"" + words[1] +
                             "\"."};
        // The cast cannot lose bits, because parseDecimal already capped the count at UINT32_MAX.
        const auto n = static_cast<uint32_t>(*count);
        if (command == "fail-transfers") {
            control.failNextTransfers(n);
            out << (n ? "The next " + std::to_string(n) + " transfer" + (n == 1 ? "" : "s") +
                            " will fail.\n"
                      : std::string("No transfer will fail.\n"));
        } else {
            control.shortenNextCount(n);
            out << "The next EPP or MEM transfer moves at most " << n << " bytes.\n";
        }
    } else if (command == "fail-open") {
        expectArguments(words, 0, 0);
        control.failNextOpen();
        out << "The next open will fail.\n";
    } else if (command == "nak") {
        expectArguments(words, 1, 1);
        std::optional<uint64_t> address;
        // "off" leaves `address` empty, and nullopt then clears any address that was set to not
        // acknowledge.
        if (words[1] != "off")
            address = hexNumber("ADDRESS", words[1], 0x7F,
                                "\"nak\" needs a 7-bit device address in hex (00 to 7F) or off");
        control.setNakAddress(address ? std::optional<uint8_t>(static_cast<uint8_t>(*address))
                                      : std::nullopt);
        out << (address ? "Device address " + hexByte(static_cast<uint8_t>(*address)) +
                              "H will not acknowledge.\n"
                        : std::string("Every device address answers as its device does.\n"));
    } else if (command == "nak-byte") {
        expectArguments(words, 1, 1);
        // The value 0 means no refused byte. Both "off" and an explicit "0" reach setNakByte as 0.
        std::optional<uint64_t> n = 0;
        if (words[1] != "off" && !(n = parseDecimal(words[1], UINT32_MAX)))
            throw UsageError{"\"nak-byte\" needs a decimal byte number (1 is the device "
                             "address) or off, not \"" +
                             words[1] + "\"."};
        control.setNakByte(static_cast<uint32_t>(*n));
        out << (*n ? "Byte " + std::to_string(*n) + " of the next write will be refused.\n"
                   : std::string("No byte will be refused.\n"));
    } else if (command == "clear-faults") {
        expectArguments(words, 0, 0);
        control.clearFaults();
        out << "No fault is pending.\n";
    } else if (command == "trace") {
        runTrace(words, control, out);
    } else if (command == "devices") {
        expectArguments(words, 0, 1);
        if (words.size() > 1) {
            // The same rule text serves as the hexNumber refusal and the zero refusal. hexNumber
            // accepts 0, so zero needs its own check.
            const std::string rule =
                "\"devices\" needs a count of adapters from 1 to " + hexAddress(maxDevices);
            const auto count = hexNumber("N", words[1], maxDevices, rule);
            if (count == 0)
                throw UsageError{rule + ", not \"" + words[1] + "\"."};
            control.setDeviceCount(static_cast<uint32_t>(count));
        }
        // The count is read back from control, so the reply shows the stored count both after a
        // change and when no argument was given.
        const uint32_t count = control.deviceCount();
        out << (count == 1 ? std::string("One simulated adapter is plugged in: device 0.\n")
                           : std::to_string(count) +
                                 " simulated adapters are plugged in: "
                                 "devices 0 to " +
                                 std::to_string(count - 1) + ".\n");
    } else if (command == "reset") {
        expectArguments(words, 0, 0);
        control.reset();
        out << "Started over: plugged in, an erased 24C02.\n";
    } else {
        throw UsageError{"Unknown command \"" + command + "\"."};
    }
}

std::optional<uint32_t> parseClockHz(std::string_view text) {
    // Removes an "hz" unit in any case, so "400kHz" becomes "400k".
    if (endsWith(text, "hz"))
        text.remove_suffix(2);
    uint64_t scale = 1;
    // Only k/K and an upper-case M are scale suffixes. A lower-case "1m" is left in the text and
    // fails the digit parse.
    if (!text.empty() && (text.back() == 'k' || text.back() == 'K')) {
        scale = 1000;
        text.remove_suffix(1);
    } else if (!text.empty() && text.back() == 'M') {
        scale = 1000000;
        text.remove_suffix(1);
    }
    const auto value = parseDecimal(text, 5000000);
    // The range is checked on the scaled value. "400k" gives 400000, "1M" gives 1000000, and "6M"
    // (6000000) and "999" are refused. At most 5000000 × 1000000 fits easily in uint64_t.
    if (!value || *value * scale < 1000 || *value * scale > 5000000)
        return std::nullopt;
    return static_cast<uint32_t>(*value * scale);
}

std::optional<uint32_t> parseMilliseconds(std::string_view text) {
    // Removes an "ms" unit in any case. The result is in microseconds, from 0 to 100000.
    if (endsWith(text, "ms"))
        text.remove_suffix(2);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // A point must be followed by one to three digits, so "5." and "1.2345" are refused. Text
    // before the point is required, because parseDecimal refuses "", so ".5" fails as well.
    if (point != std::string_view::npos && (fraction.empty() || fraction.size() > 3))
        return std::nullopt;
    const auto ms = parseDecimal(whole, 100);
    if (!ms)
        return std::nullopt;
    uint64_t us = *ms * 1000;
    if (!fraction.empty()) {
        const auto part = parseDecimal(fraction, 999);
        if (!part)
            return std::nullopt;
        uint64_t scaled = *part;
        // Pads the fraction to thousandths of a millisecond. For "1.05", the fraction "05" reads
        // as 5, then one multiplication by 10 gives 50, so the total is 1050 µs.
        for (size_t i = fraction.size(); i < 3; ++i)
            scaled *= 10;
        us += scaled;
    }
    // The whole part alone may be 100, so "100.5" reaches 100500 here and is refused.
    if (us > 100000)
        return std::nullopt;
    return static_cast<uint32_t>(us);
}

} // namespace corvanex::sim
