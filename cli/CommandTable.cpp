// SPDX-License-Identifier: MIT
// The command table, and the arguments of the bus and board commands (those of the
// whole-chip commands are in ChipCommandArguments): declared to CLI11 as text, then
// checked in small steps, so that a refusal names the argument and the rule it broke.
#include "CommandTable.h"

#include "BusList.h"
#include "ChipCommandArguments.h"
#include "ChipTypes.h"
#include "CommandChecks.h"
#include "Numbers.h"
#include "TransferMessages.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace parvex::cli {

namespace {

using toolbox::hexAddress;
using toolbox::hexByte;

// --- the bus: scan, detect, get, set, transfer ---

void declareScan(CLI::App& c, Words& w, Request&) {
    // FIRST and LAST stay text here; checkScan turns them into addresses only when given, so the
    // Request's defaults of 08H and 77H stand for a bound left out.
    c.add_option("FIRST", w.first, "first address (default 08H)");
    c.add_option("LAST", w.last, "last address (default 77H)");
    c.footer("On a Linux bus (--bus) each address is probed as i2cdetect probes it by default: "
             "a one-byte read in 30H-37H and 50H-5FH, where a quick write could upset an "
             "EEPROM, and a quick write (the address alone) elsewhere. UU marks an address a "
             "kernel driver holds; it is not probed.");
}

// i2c-tools' -f: the safety of an address a kernel driver holds, given up on purpose.
void declareForce(CLI::App& c, Request& r) {
    // A flag has no text to check, so it binds straight to the Request; declareCell (get, set) and
    // declareTransfer both add it.
    c.add_flag("--force", r.force, "on a Linux bus: use an address a kernel driver holds");
}

void checkScan(const CLI::App&, const Words& w, Request& r) {
    if (!w.first.empty())
        r.first = deviceAddress("FIRST", w.first);
    if (!w.last.empty())
        r.last = deviceAddress("LAST", w.last);
    // The comparison runs after any default has filled in, so a lone FIRST or LAST is also checked
    // against the other bound; equal bounds pass and scan a single address.
    if (r.first > r.last)
        throw BadArgument{"FIRST " + hexAddress(r.first) + " is after LAST " + hexAddress(r.last)};
}

void declareDetect(CLI::App& c, Words&, Request& r) {
    // Detect's only option, a flag bound straight to the Request, so its check slot in the table
    // is checkNothing.
    c.add_flag("--probe-write", r.probeWrite,
               "when reading cannot tell: write one byte per boundary and restore it");
}

// Fills a table slot for a command whose words need no checking (detect, buses).
void checkNothing(const CLI::App&, const Words&, Request&) {}

// Fills the declare slot of buses, which takes no words of its own.
void declareNothing(CLI::App&, Words&, Request&) {}

// Used as is by get and through declareSet by set, so both share DEVICE, CELL, -c and -a; every
// word stays text until checkGet and checkWidth read it.
void declareCell(CLI::App& c, Words& w, Request& r) {
    declareForce(c, r);
    c.add_option("DEVICE", w.device, "7-bit device address")->required();
    c.add_option("CELL", w.cell, "cell address")->required();
    c.add_option("-c,--chip", w.type, "chip type: its address width and block bits");
    c.add_option("-a,--address-bytes", w.width,
                 "cell address bytes, 1 or 2 (default: told by reading the chip; an erased "
                 "chip cannot tell it)");
}

// -a and -c: the width of the cell address, and so the largest cell.
uint64_t checkWidth(const Words& w, Request& r) {
    // -c is read before -a so that a given -a can be compared with the chip's own width below.
    if (!w.type.empty())
        r.getSetType = chipType(w.type, false);
    if (!w.width.empty()) {
        // The text itself is compared, so only "1" or "2" pass; "01" or "2 " are refused.
        if (w.width != "1" && w.width != "2")
            throw BadArgument{"-a \"" + w.width + "\" must be 1 or 2"};
        r.addressBytes = w.width == "1" ? 1 : 2;
        r.widthGiven = true;
    }
    // Without -c the largest cell follows the width alone: FFFFH for -a 2, and FFH both for -a 1
    // and when -a was not given (addressBytes still 0).
    if (r.getSetType < 0)
        return r.addressBytes == 2 ? 0xFFFF : 0xFF;
    // getSetType is not negative here, so it can index the chip table.
    const auto& chip = eeprom::chipTypes()[static_cast<size_t>(r.getSetType)];
    // For example -a 1 with a chip whose addressBytes is 2 is refused as "takes two cell address
    // bytes".
    if (r.widthGiven && r.addressBytes != chip.addressBytes)
        throw BadArgument{"-a " + w.width + ": the " + std::string(chip.name) + " takes " +
                          (chip.addressBytes == 2 ? "two" : "one") + " cell address byte" +
                          (chip.addressBytes == 2 ? "s" : "")};
    // -c without -a takes the width from the chip; the largest cell is capacity - 1 whatever the
    // width, so a one-byte chip larger than 256 bytes still accepts cells above FFH.
    r.addressBytes = chip.addressBytes;
    return chip.capacity - 1;
}

void checkGet(const CLI::App&, const Words& w, Request& r) {
    r.device = deviceAddress("DEVICE", w.device);
    const uint64_t maxCell = checkWidth(w, r);
    // Read without a bound only to tell which refusal fits; the real parse and bound check is the
    // number() call below.
    const auto n = toolbox::readNumber(w.cell, UINT64_MAX);
    // The hint appears only when neither -c nor -a was given and the cell would fit two bytes:
    // with maxCell FFH, cell 100H gets "give -a 2 or -c TYPE", while 10000H falls through to
    // number() and its own refusal.
    if (n && n.value > maxCell && r.getSetType < 0 && !r.widthGiven && n.value <= 0xFFFF)
        throw BadArgument{"CELL " + hexAddress(n.value) +
                          " needs two address bytes: give -a 2 or -c TYPE"};
    // Parsed again, now bounded by maxCell from checkWidth.
    r.cell = static_cast<uint32_t>(number("CELL", w.cell, maxCell));
}

void declareSet(CLI::App& c, Words& w, Request& r) {
    // Set takes exactly get's words, plus BYTE and --no-verify.
    declareCell(c, w, r);
    c.add_option("BYTE", w.value, "the byte")->required();
    c.add_flag("--no-verify", w.noVerify, "do not read the byte back");
}

void checkSet(const CLI::App& c, const Words& w, Request& r) {
    // All of get's rules apply unchanged; verifyAfterWrite is true in the Request unless
    // --no-verify was given.
    checkGet(c, w, r);
    r.value = static_cast<uint8_t>(number("BYTE", w.value, 0xFF));
    r.verifyAfterWrite = !w.noVerify;
}

void declareTransfer(CLI::App& c, Words& w, Request& r) {
    declareForce(c, r);
    // Two forms share the command: -w with -r for one write-then-read, or i2ctransfer-style
    // messages.
    c.add_option("-w,--write", w.writeBytes,
                 "hex bytes to write, the first the 8-bit device address");
    c.add_option("-r,--read", w.readCount, "bytes to read after a repeated start");
    c.add_option("MESSAGE", w.messages,
                 "i2ctransfer's messages: {w|r}LENGTH[@DEVICE], a write's bytes after it");
}

void checkTransfer(const CLI::App&, const Words& w, Request& r) {
    if (!w.messages.empty()) {
        // The message form excludes -w and -r; a mix is refused before transferMessages parses
        // anything.
        if (!w.writeBytes.empty() || !w.readCount.empty())
            throw BadArgument{"give -w and -r, or messages, not both"};
        transferMessages(r, w.messages);
        return;
    }
    // In the -w form the first byte is the 8-bit device address, so -w cannot be left out; -r
    // alone is refused here too.
    if (w.writeBytes.empty())
        throw BadArgument{"transfer needs -w with at least the device address byte, or "
                          "messages such as w1@50 64 r8"};
    r.bytes = byteString("-w", w.writeBytes);
    // The bound counts the address byte, so at most 4095 data bytes can follow it.
    if (r.bytes.size() > maxStreamLength)
        throw BadArgument{"-w: at most " + std::to_string(maxStreamLength) + " bytes"};
    // -r is optional and readLength then stays 0; unlike the epp and mem read, a count of 0 is not
    // refused here.
    if (!w.readCount.empty())
        r.readLength = static_cast<uint32_t>(number("-r", w.readCount, maxStreamLength));
    // An odd first byte is an address with the read bit set, such as A1H; it may stand alone (-w
    // A1 -r 8) but no write bytes may follow it.
    if ((r.bytes[0] & 1) && r.bytes.size() > 1)
        throw BadArgument{"-w: the first byte " + hexByte(r.bytes[0]) +
                          " has the read bit set, so no bytes can follow it"};
}

// --- the parallel port and the evaluation board: epp, mem, leds, switches ---

void declareParallel(CLI::App& c, Words& w, const char* targets) {
    // Shared by epp and mem, which differ only in TARGET's help; VALUE takes several words, so the
    // bytes of a write may be spread over arguments.
    c.add_option("ACTION", w.action, "read or write")->required();
    c.add_option("TARGET", w.target, targets)->required();
    c.add_option("VALUE", w.values, "bytes to read, or hex bytes to write")->required();
}

void declareEpp(CLI::App& c, Words& w, Request&) {
    declareParallel(c, w, "data or addr");
}

void declareMem(CLI::App& c, Words& w, Request&) {
    declareParallel(c, w, "0 or 1");
}

// ACTION and VALUE, once TARGET has chosen the cycle.
void checkParallel(const Words& w, Request& r) {
    if (w.action != "read" && w.action != "write")
        throw BadArgument{"ACTION \"" + w.action + "\" must be read or write"};
    r.parallelWrite = w.action == "write";
    if (r.parallelWrite) {
        // The words are joined with single spaces, e.g. "12" and "34" become "12 34", so
        // byteString parses them as one string.
        std::string joined;
        for (const std::string& word : w.values)
            joined += (joined.empty() ? "" : " ") + word;
        r.bytes = byteString("BYTES", joined);
        // Same 4096-byte bound as the read count.
        if (r.bytes.size() > maxStreamLength)
            throw BadArgument{"at most " + std::to_string(maxStreamLength) + " bytes in one write"};
        return;
    }
    // A read takes exactly one word, the count; number() bounds it at 4096 but lets 0 through,
    // hence the separate refusal.
    if (w.values.size() != 1)
        throw BadArgument{"read takes one count N"};
    r.readLength = static_cast<uint32_t>(number("N", w.values[0], maxStreamLength));
    if (r.readLength == 0)
        throw BadArgument{"N 0: nothing to read"};
}

void checkEpp(const CLI::App&, const Words& w, Request& r) {
    if (w.target != "data" && w.target != "addr")
        throw BadArgument{"TARGET \"" + w.target + "\" must be data or addr"};
    // epp and mem both map to Command::Parallel, so the cycle chosen here is what later tells them
    // apart, commandName included.
    r.cycle = w.target == "data" ? ParallelCycle::EppData : ParallelCycle::EppAddr;
    checkParallel(w, r);
}

void checkMem(const CLI::App&, const Words& w, Request& r) {
    if (w.target != "0" && w.target != "1")
        throw BadArgument{"TARGET \"" + w.target + "\" must be 0 or 1"};
    // The cycle is set before checkParallel, as for epp.
    r.cycle = w.target == "0" ? ParallelCycle::Mem0 : ParallelCycle::Mem1;
    checkParallel(w, r);
}

void declareMemAddress(CLI::App& c, Words& w) {
    // The default "0" lives in Words, so checkMemAddress always has text to test.
    c.add_option("-a,--address", w.memAddress, "MEM address 0 or 1 (default 0)");
}

void checkMemAddress(const Words& w, Request& r) {
    if (w.memAddress != "0" && w.memAddress != "1")
        throw BadArgument{"--address \"" + w.memAddress + "\" must be 0 or 1"};
    // The comparison's bool becomes the int 0 or 1.
    r.memAddress = w.memAddress == "1";
}

void declareLeds(CLI::App& c, Words& w, Request&) {
    c.add_option("BYTE", w.value, "the LED byte (bit 7 is LED1; a 1 bit turns it off)")->required();
    declareMemAddress(c, w);
}

void checkLeds(const CLI::App&, const Words& w, Request& r) {
    checkMemAddress(w, r);
    // BYTE is bounded at FFH; with no -a the MEM address is 0 from the default.
    r.value = static_cast<uint8_t>(number("BYTE", w.value, 0xFF));
}

void declareSwitches(CLI::App& c, Words& w, Request&) {
    declareMemAddress(c, w);
}

void checkSwitches(const CLI::App&, const Words& w, Request& r) {
    // Switches has only the MEM address to check.
    checkMemAddress(w, r);
}

// --- production: produce ---

void declareProduce(CLI::App& c, Words& w, Request&) {
    c.add_option("JOB", w.file, "the job file (TOML: chip, image, serials, fields)")->required();
    // Required as well as JOB, so produce never runs without a log.
    c.add_option("--log", w.logFile, "the log, JSON Lines, appended to (a restart goes on)")
        ->required();
    c.add_option("--stations", w.stations,
                 "comma-separated stations: adapter indexes (0,1,2) and Linux buses (i2c-1 "
                 "or /dev/i2c-1); also --device 0,1,2 and --bus 1,3 (default: adapter 0)");
    c.footer("Each station waits for a chip to answer at its address, checks its type, takes "
             "the next serial (committed to the counter file first), writes and verifies the "
             "unit, logs it, and waits for the chip to be taken away. Ctrl+C finishes the units "
             "under way. The job file format: docs/PRODUCTION.md.");
}

// Splits on commas and keeps empty items: "0,1" gives "0" and "1", "0,,1" gives an empty middle
// item, and "" gives one empty item.
std::vector<std::string> listItems(const std::string& text) {
    std::vector<std::string> items;
    size_t begin = 0;
    // <= rather than < so that the item after the last comma is taken even when it is empty.
    while (begin <= text.size()) {
        const size_t comma = std::min(text.find(',', begin), text.size());
        items.push_back(text.substr(begin, comma - begin));
        begin = comma + 1;
    }
    return items;
}

void addBus(Request& r, const std::string& word, const std::string& option) {
    // "i2c-N" gets "/dev/" in front so parseBusArgument sees /dev/i2c-N; a bare N or a full path
    // passes unchanged.
    const std::string text = word.rfind("i2c-", 0) == 0 ? "/dev/" + word : word;
    const auto bus = i2cdev::parseBusArgument(text);
    if (!bus)
        throw BadArgument{option + " \"" + word + "\" must be a bus number N, i2c-N or /dev/i2c-N"};
    // Duplicates are compared by bus number, so "1" and "i2c-1" in the same command clash.
    if (std::find(r.produceBuses.begin(), r.produceBuses.end(), *bus) != r.produceBuses.end())
        throw BadArgument{option + ": " + i2cdev::busPath(*bus) + " is named twice"};
    r.produceBuses.push_back(*bus);
}

void addDevice(Request& r, const std::string& word, const std::string& option) {
    // Adapter indexes are bounded at FFH and compared as numbers; the message quotes the word as
    // typed.
    const auto device = static_cast<uint32_t>(number(option, word, 0xFF));
    if (std::find(r.produceDevices.begin(), r.produceDevices.end(), device) !=
        r.produceDevices.end())
        throw BadArgument{option + ": adapter " + word + " is named twice"};
    r.produceDevices.push_back(device);
}

void checkProduce(const CLI::App&, const Words& w, Request& r) {
    r.file = w.file;
    r.logFile = w.logFile;
    if (!w.stations.empty())
        for (const std::string& item : listItems(w.stations)) {
            // Only the prefix makes a --stations item a bus, so a bare number there is an adapter,
            // while in --bus a bare number is a bus.
            const bool bus = item.rfind("i2c-", 0) == 0 || item.rfind("/dev/", 0) == 0;
            bus ? addBus(r, item, "--stations") : addDevice(r, item, "--stations");
        }
    // --device and --bus add to the same lists after --stations, so a station named in two options
    // is refused as named twice.
    if (!w.adapterIndex.empty())
        for (const std::string& item : listItems(w.adapterIndex))
            addDevice(r, item, "--device");
    if (!w.bus.empty())
        for (const std::string& item : listItems(w.bus))
            addBus(r, item, "--bus");
    // Adapter 0 is the default only when no option named any station.
    if (r.produceDevices.empty() && r.produceBuses.empty())
        r.produceDevices.push_back(0);
}

} // namespace

const std::vector<CommandEntry>& commandTable() {
    // Built once on first call; epp and mem share Command::Parallel and differ only by their
    // check, and get uses declareCell directly.
    static const std::vector<CommandEntry> table = {
        {"scan", "list the 7-bit addresses that acknowledge (UU: held by a kernel driver)",
         Command::Scan, declareScan, checkScan},
        {"detect", "find which chip type is fitted", Command::Detect, declareDetect, checkNothing},
        {"read", "read the chip (or part of it) to a file or stdout", Command::Read, declareRead,
         checkRead},
        {"write", "write a file to the chip, then verify it", Command::Write, declareWrite,
         checkWrite},
        {"verify", "compare the chip with a file", Command::Verify, declareVerify, checkVerify},
        {"erase", "fill the chip with FFH or a pattern", Command::Erase, declareErase, checkErase},
        {"blank", "check that the chip holds only FFH (or a pattern)", Command::Blank, declareBlank,
         checkBlank},
        {"get", "read one byte", Command::Get, declareCell, checkGet},
        {"set", "write one byte, then read it back", Command::Set, declareSet, checkSet},
        {"transfer", "one I2C write-then-read (-w, -r) or i2ctransfer's messages: w1@50 64 r8",
         Command::Transfer, declareTransfer, checkTransfer},
        {"epp", "EPP cycles: read data|addr N, write data|addr BYTES", Command::Parallel,
         declareEpp, checkEpp},
        {"mem", "MEM cycles: read 0|1 N, write 0|1 BYTES", Command::Parallel, declareMem, checkMem},
        {"leds", "set the evaluation board's LED byte", Command::Leds, declareLeds, checkLeds},
        {"switches", "read the evaluation board's DIP switches", Command::Switches, declareSwitches,
         checkSwitches},
        {"buses", "list the adapters and the Linux I2C buses", Command::Buses, declareNothing,
         checkNothing},
        {"produce", "program a batch of boards, each with its own serial, on several stations",
         Command::Produce, declareProduce, checkProduce},
    };
    return table;
}

} // namespace parvex::cli
