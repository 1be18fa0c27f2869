// SPDX-License-Identifier: MIT
// Argument parsing with CLI11; every value is taken as text and checked in
// CommandChecks, so that a message names the argument and the rule it broke.
#include "CommandLine.h"

#include "ChipTypes.h"
#include "CommandChecks.h"
#include "Numbers.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

namespace parvex::cli {

namespace {

using toolbox::hexAddress;
using toolbox::hexByte;

const eeprom::ChipType& chipOf(int type) {
    return eeprom::chipTypes()[static_cast<size_t>(type)];
}

std::string endOf(const eeprom::ChipType& chip) {
    return "the end of the " + std::string(chip.name) + ", whose last address is " +
           hexAddress(chip.capacity - 1, 4);
}

// The chip options of read, write, verify, erase and blank; START against the chip here,
// the image against it once the file is read.
void chipRange(Request& r, const std::string& type, const std::string& start, bool autoAllowed) {
    r.eepromType = chipType(type, autoAllowed);
    if (!start.empty()) {
        r.start = static_cast<uint32_t>(number("START", start, UINT32_MAX));
        r.startGiven = true;
    }
    if (r.eepromType != autoChipType && r.start >= chipOf(r.eepromType).capacity)
        throw BadArgument{"START " + hexAddress(r.start) + " is past " +
                          endOf(chipOf(r.eepromType))};
}

// Exit status 2 with the message on stderr, and with --json anywhere on the line also as
// the one JSON object every command prints.
void refuse(ParseResult& result, const std::vector<std::string>& args, const std::string& command,
            std::string message, bool pointToHelp) {
    if (!message.empty() && message.back() == '.')
        message.pop_back();
    result.exitStatus = 2;
    result.err = "parvex-cli: " + (command.empty() ? "" : command + ": ") + message + ".\n";
    if (pointToHelp)
        result.err += "Run \"parvex-cli --help\" for the commands and options.\n";
    if (std::find(args.begin(), args.end(), "--json") != args.end()) {
        nlohmann::json report{{"error", message}, {"status", 2}};
        if (!command.empty())
            report["command"] = command;
        result.out = report.dump() + "\n";
    }
}

const std::string numbersFooter =
    "Numbers are hexadecimal: 1F, 0x1F and 1FH are all 31, and a leading 0 is never octal "
    "(010 is 10H). Sizes (-n) also take a decimal count of KiB or MiB: 4k, 1M.";

} // namespace

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    CLI::App app{"Drives the Corvane USB I2C and parallel-port adapter from the command line.",
                 "parvex-cli"};
    app.require_subcommand(1, 1);
    app.fallthrough();
    app.footer(numbersFooter);
    app.set_version_flag("--version", "parvex-cli " PARVEX_VERSION);
    Request r;
    std::string adapterIndex;
    app.add_flag("--json", r.json, "print one JSON object for scripts");
    app.add_flag("-q,--quiet", r.quiet, "no progress bar and no messages but errors");
    app.add_option("--device", adapterIndex,
                   "the adapter's index when several are plugged in "
                   "(default 0)");

    std::string type, start, length, file, fmt, fill, device, cell, value, writeBytes, readCount;
    std::string action, target, mem = "0", width, first, last;
    std::vector<std::string> rest, messages;
    bool noVerify = false;

    auto* scan = app.add_subcommand("scan", "list the 7-bit addresses that acknowledge");
    scan->add_option("FIRST", first, "first address (default 08H)");
    scan->add_option("LAST", last, "last address (default 77H)");
    auto* detect = app.add_subcommand("detect", "find which chip type is fitted");
    detect->add_flag("--probe-write", r.probeWrite,
                     "when reading cannot tell: write one byte per boundary and restore it");
    auto* read = app.add_subcommand("read", "read the chip (or part of it) to a file or stdout");
    auto* write = app.add_subcommand("write", "write a file to the chip, then verify it");
    auto* verify = app.add_subcommand("verify", "compare the chip with a file");
    auto* erase = app.add_subcommand("erase", "fill the chip with FFH or a pattern");
    auto* blank = app.add_subcommand("blank", "check that the chip holds only FFH (or a pattern)");
    for (auto* sub : {read, write, verify, erase, blank}) {
        sub->add_option("-c,--chip", type,
                        sub == read || sub == verify || sub == blank
                            ? "chip type 24C01 ... 24C4096, a part name, or auto"
                            : "chip type 24C01 ... 24C4096, or a part name")
            ->required();
        sub->add_flag("--force", r.force, "do not check the type against the fitted chip");
    }
    for (auto* sub : {read, write, verify})
        sub->add_option("-s,--start", start, "first chip address (default 0)");
    read->add_option("-n,--length", length, "bytes to read (default: to the end of the chip)");
    read->add_option("-o,--output", file, "file to write, - for stdout (default: stdout)");
    read->add_option("-f,--format", fmt, "bin, ihex, srec or dump");
    for (auto* sub : {write, verify}) {
        sub->add_option("FILE", file, "the image, - for stdin")->required();
        sub->add_option("-f,--format", fmt, "bin, ihex or srec (default: by the file name)");
    }
    write->add_flag("--no-verify", noVerify, "do not read back and compare");
    write->add_flag("--changed-only", r.changedOnly,
                    "read first, write only the pages that differ");
    verify->add_flag("--all", r.allDifferences, "list every difference, not only the first");
    for (auto* sub : {erase, blank})
        sub->add_option("--fill", fill, "the byte or pattern (default FFH; DEADBEEF repeats)");
    erase->add_flag("--no-verify", noVerify, "do not read back and compare");

    auto* get = app.add_subcommand("get", "read one byte");
    auto* set = app.add_subcommand("set", "write one byte, then read it back");
    for (auto* sub : {get, set}) {
        sub->add_option("DEVICE", device, "7-bit device address")->required();
        sub->add_option("CELL", cell, "cell address")->required();
        sub->add_option("-c,--chip", type, "chip type: its address width and block bits");
        sub->add_option("-a,--address-bytes", width,
                        "cell address bytes, 1 or 2 (default: told by reading the chip; an "
                        "erased chip cannot tell it)");
    }
    set->add_option("BYTE", value, "the byte")->required();
    set->add_flag("--no-verify", noVerify, "do not read the byte back");

    auto* transfer = app.add_subcommand(
        "transfer", "one I2C write-then-read (-w, -r) or messages: w2@50 00 10 r4@50");
    transfer->add_option("-w,--write", writeBytes,
                         "hex bytes to write, the first the 8-bit device address");
    transfer->add_option("-r,--read", readCount, "bytes to read after a repeated start");
    transfer->add_option("MESSAGE", messages, "wLENGTH@DEVICE BYTES... rLENGTH@DEVICE");

    auto* epp = app.add_subcommand("epp", "EPP cycles: read data|addr N, write data|addr BYTES");
    auto* memCmd = app.add_subcommand("mem", "MEM cycles: read 0|1 N, write 0|1 BYTES");
    for (auto* sub : {epp, memCmd}) {
        sub->add_option("ACTION", action, "read or write")->required();
        sub->add_option("TARGET", target, sub == epp ? "data or addr" : "0 or 1")->required();
        sub->add_option("VALUE", rest, "bytes to read, or hex bytes to write")->required();
    }

    auto* leds = app.add_subcommand("leds", "set the evaluation board's LED byte");
    leds->add_option("BYTE", value, "the LED byte (bit 7 is LED1; a 1 bit turns it off)")
        ->required();
    auto* switches = app.add_subcommand("switches", "read the evaluation board's DIP switches");
    for (auto* sub : {leds, switches})
        sub->add_option("-a,--address", mem, "MEM address 0 or 1 (default 0)");

    ParseResult result;
    // CLI11 would only say that a command is missing; name the word or option it did not
    // know.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--device") {
            ++i;
            continue;
        }
        if (word.rfind("--device=", 0) == 0 || word == "--json" || word == "-q" ||
            word == "--quiet")
            continue;
        if (word == "--help" || word == "-h" || word == "--version")
            break;
        if (!word.empty() && word[0] == '-') {
            refuse(result, args, {}, "unknown option \"" + word + "\" before the command", true);
            return result;
        }
        bool known = false;
        for (const auto* sub : app.get_subcommands([](const CLI::App*) { return true; }))
            known = known || sub->get_name() == word;
        if (!known) {
            refuse(result, args, {}, "unknown command \"" + word + "\"", true);
            return result;
        }
        break;
    }
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        std::ostringstream out, err;
        const int code = app.exit(e, out, err);
        result.out = out.str();
        if (code != 0) {
            const auto parsed = app.get_subcommands();
            refuse(result, args, parsed.empty() ? std::string() : parsed.front()->get_name(),
                   e.what(), true);
        }
        return result;
    }

    try {
        if (!adapterIndex.empty())
            r.adapterIndex = static_cast<uint32_t>(number("--device", adapterIndex, 0xFF));
        if (scan->parsed()) {
            r.command = Command::Scan;
            if (!first.empty())
                r.first = deviceAddress("FIRST", first);
            if (!last.empty())
                r.last = deviceAddress("LAST", last);
            if (r.first > r.last)
                throw BadArgument{"FIRST " + hexAddress(r.first) + " is after LAST " +
                                  hexAddress(r.last)};
        } else if (detect->parsed()) {
            r.command = Command::Detect;
        } else if (read->parsed()) {
            r.command = Command::Read;
            chipRange(r, type, start, true);
            if (!length.empty()) {
                const auto n = size("LENGTH", length, UINT32_MAX);
                if (n == 0)
                    throw BadArgument{"LENGTH 0: nothing to read"};
                if (r.eepromType != autoChipType) {
                    const auto& chip = chipOf(r.eepromType);
                    if (n > chip.capacity - r.start)
                        throw BadArgument{"LENGTH " + hexAddress(n) + " from START " +
                                          hexAddress(r.start) + " runs past " + endOf(chip)};
                }
                r.length = static_cast<uint32_t>(n);
                r.lengthGiven = true;
            }
            r.file = file;
            r.format = format(fmt, true);
        } else if (write->parsed() || verify->parsed()) {
            r.command = write->parsed() ? Command::Write : Command::Verify;
            chipRange(r, type, start, verify->parsed());
            r.file = file;
            r.format = format(fmt, false);
            r.verifyAfterWrite = !noVerify;
        } else if (erase->parsed() || blank->parsed()) {
            r.command = erase->parsed() ? Command::Erase : Command::Blank;
            chipRange(r, type, {}, blank->parsed());
            if (!fill.empty())
                r.fill = fillPattern(fill);
            r.verifyAfterWrite = !noVerify;
        } else if (get->parsed() || set->parsed()) {
            r.command = get->parsed() ? Command::Get : Command::Set;
            r.device = deviceAddress("DEVICE", device);
            if (!type.empty())
                r.getSetType = chipType(type, false);
            if (!width.empty()) {
                if (width != "1" && width != "2")
                    throw BadArgument{"-a \"" + width + "\" must be 1 or 2"};
                r.addressBytes = width == "1" ? 1 : 2;
                r.widthGiven = true;
            }
            uint64_t maxCell = r.addressBytes == 2 ? 0xFFFF : 0xFF;
            if (r.getSetType >= 0) {
                const auto& chip = chipOf(r.getSetType);
                if (r.widthGiven && r.addressBytes != chip.addressBytes)
                    throw BadArgument{"-a " + width + ": the " + std::string(chip.name) +
                                      " takes " + (chip.addressBytes == 2 ? "two" : "one") +
                                      " cell address byte" + (chip.addressBytes == 2 ? "s" : "")};
                r.addressBytes = chip.addressBytes;
                maxCell = chip.capacity - 1;
            }
            const std::string what = "CELL";
            const auto n = toolbox::readNumber(cell, UINT64_MAX);
            if (n && n.value > maxCell && r.getSetType < 0 && !r.widthGiven && n.value <= 0xFFFF)
                throw BadArgument{"CELL " + hexAddress(n.value) +
                                  " needs two address bytes: give -a 2 or -c TYPE"};
            r.cell = static_cast<uint32_t>(number(what, cell, maxCell));
            if (set->parsed())
                r.value = static_cast<uint8_t>(number("BYTE", value, 0xFF));
            r.verifyAfterWrite = !noVerify;
        } else if (transfer->parsed()) {
            r.command = Command::Transfer;
            if (!messages.empty()) {
                if (!writeBytes.empty() || !readCount.empty())
                    throw BadArgument{"give -w and -r, or messages, not both"};
                transferMessages(r, messages);
            } else {
                if (writeBytes.empty())
                    throw BadArgument{"transfer needs -w with at least the device address byte, "
                                      "or messages such as w2@50 00 10 r4@50"};
                r.bytes = byteString("-w", writeBytes);
                if (r.bytes.size() > maxStreamLength)
                    throw BadArgument{"-w: at most " + std::to_string(maxStreamLength) + " bytes"};
                if (!readCount.empty())
                    r.readLength = static_cast<uint32_t>(number("-r", readCount, maxStreamLength));
                if ((r.bytes[0] & 1) && r.bytes.size() > 1)
                    throw BadArgument{"-w: the first byte " + hexByte(r.bytes[0]) +
                                      " has the read bit set, so no bytes can follow it"};
            }
        } else if (epp->parsed() || memCmd->parsed()) {
            r.command = Command::Parallel;
            if (action != "read" && action != "write")
                throw BadArgument{"ACTION \"" + action + "\" must be read or write"};
            r.parallelWrite = action == "write";
            if (epp->parsed() && (target == "data" || target == "addr"))
                r.cycle = target == "data" ? ParallelCycle::EppData : ParallelCycle::EppAddr;
            else if (memCmd->parsed() && (target == "0" || target == "1"))
                r.cycle = target == "0" ? ParallelCycle::Mem0 : ParallelCycle::Mem1;
            else
                throw BadArgument{"TARGET \"" + target + "\" must be " +
                                  (epp->parsed() ? "data or addr" : "0 or 1")};
            std::string joined;
            for (const std::string& word : rest)
                joined += (joined.empty() ? "" : " ") + word;
            if (r.parallelWrite) {
                r.bytes = byteString("BYTES", joined);
                if (r.bytes.size() > maxStreamLength)
                    throw BadArgument{"at most " + std::to_string(maxStreamLength) +
                                      " bytes in one write"};
            } else {
                if (rest.size() != 1)
                    throw BadArgument{"read takes one count N"};
                r.readLength = static_cast<uint32_t>(number("N", rest[0], maxStreamLength));
                if (r.readLength == 0)
                    throw BadArgument{"N 0: nothing to read"};
            }
        } else if (leds->parsed() || switches->parsed()) {
            r.command = leds->parsed() ? Command::Leds : Command::Switches;
            if (mem != "0" && mem != "1")
                throw BadArgument{"--address \"" + mem + "\" must be 0 or 1"};
            r.memAddress = mem == "1";
            if (leds->parsed())
                r.value = static_cast<uint8_t>(number("BYTE", value, 0xFF));
        }
    } catch (const BadArgument& e) {
        refuse(result, args, app.get_subcommands().front()->get_name(), e.message, false);
        return result;
    }
    result.request = r;
    return result;
}

} // namespace parvex::cli
