// SPDX-License-Identifier: MIT
// Single values of the command line.
#include "CommandChecks.h"

#include "BusList.h"
#include "ChipTypes.h"
#include "Numbers.h"

namespace parvex::cli {

using toolbox::hexAddress;

uint64_t number(const std::string& what, const std::string& text, uint64_t max) {
    // The returned value is false when the text is not a number or is above max; numberMessage
    // then builds the message from the same result, so it can name the rule that was broken.
    const toolbox::ParsedNumber n = toolbox::readNumber(text, max);
    if (!n)
        throw BadArgument{toolbox::numberMessage(what, text, n, max)};
    return n.value;
}

uint64_t size(const std::string& what, const std::string& text, uint64_t max) {
    // Same as number(), but through readSize; the extra true makes the message speak of a size.
    const toolbox::ParsedNumber n = toolbox::readSize(text, max);
    if (!n)
        throw BadArgument{toolbox::numberMessage(what, text, n, max, true)};
    return n.value;
}

std::vector<uint8_t> byteString(const std::string& what, const std::string& text) {
    const auto bytes = toolbox::parseHexBytes(text);
    // A parse that succeeds but yields no bytes is refused as well, so the caller always gets at
    // least one byte.
    if (!bytes || bytes->empty())
        throw BadArgument{what + " \"" + text +
                          "\" is not a string of hex bytes (e.g. A000 or 0xA0,0x00)"};
    return *bytes;
}

uint8_t deviceAddress(const std::string& what, const std::string& text) {
    // The parse allows up to 7FH; the range check below then refuses 00H-07H and 78H-7FH. For
    // example, "50" gives 50H, while "7" or "7C" throw.
    const auto device = number(what, text, 0x7F);
    if (device < 0x08 || device > 0x77)
        throw BadArgument{what + " " + hexAddress(device) +
                          " is a reserved address; use 08H to 77H"};
    return static_cast<uint8_t>(device);
}

int chipType(const std::string& text, bool autoAllowed) {
    // Only the two exact spellings "auto" and "AUTO" are accepted.
    if (autoAllowed && (text == "auto" || text == "AUTO"))
        return autoChipType;
    const eeprom::ChipType* type = eeprom::findChipType(text);
    if (!type)
        throw BadArgument{"unknown chip type \"" + text + "\"; use " + eeprom::chipTypeHint() +
                          (autoAllowed ? ", or auto" : "")};
    // The chip's library type is returned, not a position in a list; chipOf in the argument checks
    // indexes chipTypes() with this value.
    return static_cast<int>(type->libraryType);
}

std::vector<uint8_t> fillPattern(const std::string& text) {
    if (text.empty())
        throw BadArgument{"--fill \"\" is empty; give a byte (5A) or a pattern (DEADBEEF)"};
    // Pairs of digits without 0x or H are a pattern; anything else is one number.
    const bool marked = text.size() > 1 && (text.back() == 'h' || text.back() == 'H' ||
                                            (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')));
    if (!marked) {
        // Unmarked text that yields no bytes here falls through and is read as a single number.
        if (auto bytes = toolbox::parseHexBytes(text); bytes && !bytes->empty()) {
            if (bytes->size() > 256)
                throw BadArgument{"--fill: a pattern of at most 256 bytes"};
            return *bytes;
        }
    }
    // A single number is capped at FFH, so "0x100" is refused rather than cut to one byte.
    return {static_cast<uint8_t>(number("--fill", text, 0xFF))};
}

std::optional<FileFormat> format(const std::string& text, bool dumpAllowed) {
    // An empty format gives nullopt, leaving the choice to the caller.
    if (text.empty())
        return std::nullopt;
    const auto f = toolbox::parseFileFormat(text);
    if (!f || (*f == FileFormat::Dump && !dumpAllowed))
        throw BadArgument{"unknown format \"" + text + "\"; use " +
                          (dumpAllowed ? "bin, ihex, srec or dump" : "bin, ihex or srec")};
    return f;
}

int linuxBus(const std::string& text, const std::string& adapterIndex) {
    // The bus text is parsed before the conflict with --device is checked, so a bus that cannot be
    // read is reported first.
    const auto bus = i2cdev::parseBusArgument(text);
    if (!bus)
        throw BadArgument{"--bus \"" + text +
                          "\" must be a bus number N or its device file /dev/i2c-N (decimal, "
                          "as in the file name; parvex-cli buses lists them)"};
    // The adapter index is tested as the raw word, so any --device given at all conflicts with
    // --bus, even "--device 0".
    if (!adapterIndex.empty())
        throw BadArgument{"--device picks an adapter and --bus a Linux I2C bus: give one of them"};
    return *bus;
}

void refuseParallelOnBus(const Request& r) {
    // parseCommandLine calls this only when r.bus is set, after the command's own check, so every
    // other command runs on the Linux bus unchanged.
    const bool parallel = r.command == Command::Parallel || r.command == Command::Leds ||
                          r.command == Command::Switches;
    if (parallel)
        throw BadArgument{i2cdev::busPath(*r.bus) +
                          " is a Linux I2C bus, which has no parallel port: EPP, MEM and the "
                          "evaluation board's LEDs and switches need the adapter (--device)"};
}

} // namespace parvex::cli
