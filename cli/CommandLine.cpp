// SPDX-License-Identifier: MIT
// Argument parsing with CLI11; every value is taken as text and checked here, so that a
// message names the argument and the rule it broke.
#include "CommandLine.h"

#include "EepromTypes.h"
#include "Numbers.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>

#include <sstream>

namespace parvex::cli {

namespace {

struct BadArgument {
    std::string message;
};

uint64_t number(const std::string& what, const std::string& text, uint64_t max) {
    const auto value = parseNumber(text, max);
    if (!value) {
        const auto any = parseNumber(text, UINT64_MAX);
        throw BadArgument{what + " \"" + text + "\" is " +
                          (any ? "too large (at most " + hexAddress(max) + ")"
                               : std::string("not a number (write 0x50, 80 or 50H)"))};
    }
    return *value;
}

std::vector<uint8_t> byteString(const std::string& what, const std::string& text) {
    const auto bytes = parseHexBytes(text);
    if (!bytes)
        throw BadArgument{what + " \"" + text + "\" is not a string of hex bytes (e.g. A000)"};
    return *bytes;
}

uint8_t deviceAddress(const std::string& text) {
    const auto device = number("DEVICE", text, 0x7F);
    if (device < 0x08 || device > 0x77)
        throw BadArgument{"DEVICE " + hexAddress(device) +
                          " is a reserved address; use 08H to 77H"};
    return static_cast<uint8_t>(device);
}

// The chip options of read, write, verify and erase; START, LENGTH and the image size
// against the chip come after the file is read (write, verify) or here (read).
void chipRange(Request& r, const std::string& type, const std::string& start) {
    const auto t = parseEepromType(type);
    if (!t)
        throw BadArgument{"unknown chip type \"" + type + "\"; use 24C01 ... 24C4096"};
    r.eepromType = *t;
    const auto& chip = corvane::eepromTypes[*t];
    if (!start.empty()) {
        r.start = static_cast<uint32_t>(number("START", start, UINT32_MAX));
        r.startGiven = true;
    }
    if (r.start >= chip.capacity)
        throw BadArgument{"START " + hexAddress(r.start) + " is past the end of the " +
                          std::string(chip.name) + " (" + hexAddress(chip.capacity) + " bytes)"};
}

std::optional<FileFormat> format(const std::string& text, bool dumpAllowed) {
    if (text.empty())
        return std::nullopt;
    const auto f = parseFileFormat(text);
    if (!f || (*f == FileFormat::Dump && !dumpAllowed))
        throw BadArgument{"unknown format \"" + text + "\"; use " +
                          (dumpAllowed ? "bin, ihex or dump" : "bin or ihex")};
    return f;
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

} // namespace

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    CLI::App app{"Drives the Corvane USB I2C and parallel-port adapter from the command line.",
                 "parvex-cli"};
    app.require_subcommand(1, 1);
    app.fallthrough();
    app.set_version_flag("--version", "parvex-cli " PARVEX_VERSION);
    Request r;
    app.add_flag("--json", r.json, "print one JSON object for scripts");
    app.add_flag("-q,--quiet", r.quiet, "no progress bar and no messages but errors");

    std::string type, start, length, file, fmt, fill, device, cell, value, writeBytes, readCount;
    std::string action, target, mem = "0";
    std::vector<std::string> rest;
    bool noVerify = false;

    auto* scan = app.add_subcommand("scan", "list the 7-bit addresses 08H-77H that acknowledge");
    auto* read = app.add_subcommand("read", "read the chip (or part of it) to a file or stdout");
    auto* write = app.add_subcommand("write", "write a file to the chip, then verify it");
    auto* verify = app.add_subcommand("verify", "compare the chip with a file");
    auto* erase = app.add_subcommand("erase", "fill the chip with one byte (FFH by default)");
    for (auto* sub : {read, write, verify, erase})
        sub->add_option("-c,--chip", type, "chip type, 24C01 ... 24C4096")->required();
    for (auto* sub : {read, write, verify})
        sub->add_option("-s,--start", start, "first chip address (default 0)");
    read->add_option("-n,--length", length, "bytes to read (default: to the end of the chip)");
    read->add_option("-o,--output", file, "file to write (default: stdout)");
    read->add_option("-f,--format", fmt, "bin, ihex or dump");
    for (auto* sub : {write, verify}) {
        sub->add_option("FILE", file, "the image")->required();
        sub->add_option("-f,--format", fmt, "bin or ihex (default: by the file name)");
    }
    write->add_flag("--no-verify", noVerify, "do not read back and compare");
    erase->add_option("--fill", fill, "the byte to fill with (default FFH)");
    erase->add_flag("--no-verify", noVerify, "do not read back and compare");

    auto* get = app.add_subcommand("get", "read one byte (Corvane_ReadI2C)");
    auto* set = app.add_subcommand("set", "write one byte (Corvane_WriteI2C)");
    for (auto* sub : {get, set}) {
        sub->add_option("DEVICE", device, "7-bit device address")->required();
        sub->add_option("CELL", cell, "cell address")->required();
    }
    set->add_option("BYTE", value, "the byte")->required();

    auto* transfer = app.add_subcommand("transfer", "one I2C write-then-read (Corvane_StreamI2C)");
    transfer->add_option("-w,--write", writeBytes,
                         "hex bytes to write, the first the 8-bit device address");
    transfer->add_option("-r,--read", readCount, "bytes to read after a repeated start");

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
    // CLI11 would only say that a command is missing; name the word it did not know.
    for (const std::string& word : args) {
        if (word.empty() || word[0] == '-')
            continue;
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
        if (code != 0)
            refuse(result, args, {}, e.what(), true);
        return result;
    }

    try {
        if (scan->parsed()) {
            r.command = Command::Scan;
        } else if (read->parsed()) {
            r.command = Command::Read;
            chipRange(r, type, start);
            const uint32_t capacity = corvane::eepromTypes[r.eepromType].capacity;
            r.length = capacity - r.start;
            if (!length.empty()) {
                const auto n = number("LENGTH", length, UINT32_MAX);
                if (n == 0)
                    throw BadArgument{"LENGTH 0: nothing to read"};
                if (n > capacity - r.start)
                    throw BadArgument{"LENGTH " + hexAddress(n) + " from START " +
                                      hexAddress(r.start) + " runs past the end of the chip (" +
                                      hexAddress(capacity) + " bytes)"};
                r.length = static_cast<uint32_t>(n);
            }
            r.file = file;
            r.format = format(fmt, true);
        } else if (write->parsed() || verify->parsed()) {
            r.command = write->parsed() ? Command::Write : Command::Verify;
            chipRange(r, type, start);
            r.file = file;
            r.format = format(fmt, false);
            r.verifyAfterWrite = !noVerify;
        } else if (erase->parsed()) {
            r.command = Command::Erase;
            chipRange(r, type, {});
            r.length = corvane::eepromTypes[r.eepromType].capacity;
            if (!fill.empty())
                r.fill = static_cast<uint8_t>(number("--fill", fill, 0xFF));
            r.verifyAfterWrite = !noVerify;
        } else if (get->parsed() || set->parsed()) {
            r.command = get->parsed() ? Command::Get : Command::Set;
            r.device = deviceAddress(device);
            r.cell = static_cast<uint8_t>(number("CELL", cell, 0xFF));
            if (set->parsed())
                r.value = static_cast<uint8_t>(number("BYTE", value, 0xFF));
        } else if (transfer->parsed()) {
            r.command = Command::Transfer;
            if (writeBytes.empty())
                throw BadArgument{"transfer needs -w with at least the device address byte"};
            r.bytes = byteString("-w", writeBytes);
            if (r.bytes.size() > maxStreamLength)
                throw BadArgument{"-w: at most " + std::to_string(maxStreamLength) + " bytes"};
            if (!readCount.empty())
                r.readLength = static_cast<uint32_t>(number("-r", readCount, maxStreamLength));
            if ((r.bytes[0] & 1) && r.bytes.size() > 1)
                throw BadArgument{"-w: the first byte " + hexByte(r.bytes[0]) +
                                  " has the read bit set, so no bytes can follow it"};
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
