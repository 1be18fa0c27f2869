// SPDX-License-Identifier: MIT
// scan, get, set, transfer, epp, mem, leds and switches.
#include "BusCommands.h"

#include "BusDiagnostics.h"
#include "ChipTypes.h"
#include "Detect.h"
#include "EepromError.h"
#include "LinuxI2cAdapter.h"
#include "Listing.h"
#include "Numbers.h"
#include "Scan.h"

#include <ostream>

namespace parvex::cli {

namespace {

using nlohmann::json;
using toolbox::hexAddress;
using toolbox::hexByte;
using toolbox::hexBytes;

std::string deviceText(uint8_t device) {
    return "device " + hexAddress(device);
}

// Hands the console's stop request to the scan so that it can be cancelled part way; the text grid
// is printed only without --json, and the claimed list is added to the result only when r.bus is
// set.
json runScan(const Request& r, Adapter& adapter, Console& c) {
    eeprom::Progress progress;
    progress.cancelled = c.stopRequested;
    const eeprom::ScanResult found =
        eeprom::scanBus(adapter, r.adapterIndex, r.first, r.last, progress);
    if (!r.json)
        c.out << formatScanGrid(found.answered, r.first, r.last, found.claimed);
    json result{
        {"command", "scan"}, {"first", r.first}, {"last", r.last}, {"addresses", found.answered}};
    if (r.bus)
        result["claimed"] = found.claimed;
    return result;
}

// Why a single transfer failed: a bus says it; the adapter's library gives only false.
std::string failedBecause(Adapter& adapter) {
    // Only adapters that also implement BusDiagnostics can say why a transfer failed; for every
    // other adapter the text stays this generic guess.
    if (const auto* bus = dynamic_cast<const BusDiagnostics*>(&adapter))
        return bus->lastFailure().message;
    return "no acknowledge, or the adapter failed";
}

// The device and the address bytes of CELL: block bits of a chip given with -c go into the
// device address, as the chip expects them.
struct CellAddress {
    uint8_t device;
    std::vector<uint8_t> bytes;
};

// The high bits go into the device only when -c named a chip, using that chip's own width; the
// bytes sent follow the addressBytes argument, high byte first. Example: a one-byte chip, device
// 0x50 and cell 0x1A5 give device 0x51 and the single byte 0xA5; with two bytes, cell 0x1234 gives
// {0x12, 0x34}.
CellAddress cellAddress(const Request& r, int addressBytes) {
    CellAddress a{r.device, {}};
    uint32_t cell = r.cell;
    if (r.getSetType >= 0) {
        const auto& chip = eeprom::chipTypes()[static_cast<size_t>(r.getSetType)];
        a.device = static_cast<uint8_t>(r.device | (cell >> (8 * chip.addressBytes)));
        cell &= (1u << (8 * chip.addressBytes)) - 1;
    }
    if (addressBytes == 2)
        a.bytes.push_back(static_cast<uint8_t>(cell >> 8));
    a.bytes.push_back(static_cast<uint8_t>(cell));
    return a;
}

// Without -a or -c, the chip's own width, told by reading only. A one-byte framing on a
// two-byte chip reads from wherever its counter stands and turns a set's data byte into
// an address byte; a two-byte framing on a one-byte chip writes the low address byte as
// data. So nothing is sent in either framing until reading has told which it is.
int widthOfChip(const Request& r, Adapter& adapter, Console& c) {
    eeprom::Progress progress;
    progress.cancelled = c.stopRequested;
    eeprom::AddressWidth w;
    try {
        w = eeprom::findAddressWidth(adapter, r.adapterIndex, r.device,
                                     static_cast<uint8_t>(r.cell), progress);
    } catch (const eeprom::EepromError& e) {
        // Only a device that does not answer at all becomes a plain failure; any other cause from
        // the probe propagates unchanged.
        if (e.cause() != eeprom::Cause::NoDevice)
            throw;
        throw Failure{exitFailed,
                      std::string(r.command == Command::Get ? "reading" : "writing") + " cell " +
                          hexAddress(r.cell) + " of device " + hexAddress(r.device) +
                          " failed: nothing acknowledges " + hexAddress(r.device) + " (NAK)",
                      {{"cause", eeprom::causeName(e.cause())}}};
    }
    // A width of 0 means the probe could not tell the two framings apart, so the user must choose
    // one.
    if (w.addressBytes == 0)
        throw Failure{exitUsage,
                      "the chip at " + hexAddress(r.device) +
                          " reads one value throughout, which hides whether it takes one cell "
                          "address byte or two; give -a 1 or -a 2, or -c TYPE"};
    return w.addressBytes;
}

json runGetSet(const Request& r, Adapter& adapter, Console& c) {
    const bool get = r.command == Command::Get;
    // A width given with -a skips the probe entirely; only 0 asks the chip.
    const int addressBytes = r.addressBytes ? r.addressBytes : widthOfChip(r, adapter, c);
    const CellAddress a = cellAddress(r, addressBytes);
    const auto device8 = static_cast<uint8_t>(a.device << 1);
    std::vector<uint8_t> address{device8};
    // address is the 8-bit write address, the 7-bit device shifted left with a 0 R/W bit (0x50
    // becomes 0xA0), followed by the cell bytes high first; reads reuse it, and the adapter's
    // stream call turns it into a random read.
    for (uint8_t b : a.bytes) // not insert(): g++ 12 warns of a copy it does not make
        address.push_back(b);
    // Writes the address bytes and reads one byte back in a single stream call, retried by
    // withBusyRetries while the device keeps refusing.
    const auto readBack = [&](uint8_t& value) {
        return withBusyRetries(c, [&] {
            return adapter.Corvane_StreamI2C(r.adapterIndex, static_cast<uint32_t>(address.size()),
                                             address.data(), 1, &value) != 0;
        });
    };
    const std::string where = "cell " + hexAddress(r.cell) + " of device " + hexAddress(a.device);
    // For a get this is overwritten by the read; for a set it is the value reported in the result.
    uint8_t value = r.value;
    if (get) {
        if (!readBack(value))
            throw Failure{exitFailed,
                          "reading " + where + " failed (" + failedBecause(adapter) + ")"};
    } else {
        std::vector<uint8_t> message = address;
        message.push_back(r.value);
        const bool ok = withBusyRetries(c, [&] {
            return adapter.Corvane_StreamI2C(r.adapterIndex, static_cast<uint32_t>(message.size()),
                                             message.data(), 0, nullptr) != 0;
        });
        if (!ok)
            throw Failure{exitFailed,
                          "writing " + where + " failed (" + failedBecause(adapter) + ")"};
        // Read back once the write cycle is over: a chip that took the bytes as something
        // else (a second address byte, with -a 1 given on a two-byte chip) acknowledges
        // all the same and keeps nothing.
        uint8_t back = r.value;
        if (r.verifyAfterWrite && !readBack(back))
            throw Failure{exitFailed, "reading back " + where + " after the write failed"};
        // The hint about -a is given only when the width was given by hand and no chip type was
        // named, the one case where a wrong framing can be the user's doing.
        if (back != r.value)
            throw Failure{exitFailed, where + " reads back as " + hexByte(back) + "H, not " +
                                          hexByte(r.value) + "H" +
                                          (r.widthGiven && r.getSetType < 0
                                               ? ": is -a right for the chip? is it "
                                                 "write-protected?"
                                               : ": is the chip write-protected?")};
    }
    if (get && !r.json)
        c.out << hexByte(value) << '\n';
    // device is the address actually used, which can carry block bits that r.device did not have.
    return {{"command", get ? "get" : "set"},
            {"device", a.device},
            {"cell", r.cell},
            {"addressBytes", addressBytes},
            {"value", value}};
}

// i2ctransfer's messages on a Linux bus, as one transfer; each read printed on a line.
json runBusMessages(const Request& r, Adapter& adapter, Console& c) {
    auto* bus = dynamic_cast<i2cdev::LinuxI2cAdapter*>(&adapter);
    if (!bus)
        throw Failure{exitFailed, "messages beyond a write then a read need a Linux I2C bus"};
    std::vector<i2cdev::LinuxI2cAdapter::Message> messages;
    for (const I2cMessage& m : r.messages)
        messages.push_back({m.device, m.read, m.read ? std::vector<uint8_t>(m.length) : m.bytes});
    if (!bus->transferMessages(messages))
        throw Failure{exitFailed, "the transfer failed (" + failedBecause(adapter) + ")"};
    json list = json::array();
    // After the transfer the read messages hold the received bytes; each is printed on its own
    // line, in message order.
    for (const auto& m : messages) {
        if (m.read && !r.json)
            c.out << hexBytes(m.bytes) << '\n';
        list.push_back({{"device", m.device7}, {"read", m.read}, {"bytes", m.bytes}});
    }
    return {{"command", "transfer"}, {"messages", list}};
}

json runTransfer(const Request& r, Adapter& adapter, Console& c) {
    if (!r.messages.empty())
        return runBusMessages(r, adapter, c);
    // A read length of 0 makes this a write-only transfer, and then nothing is printed.
    std::vector<uint8_t> read(r.readLength);
    const bool ok = withBusyRetries(c, [&] {
        return adapter.Corvane_StreamI2C(r.adapterIndex, static_cast<uint32_t>(r.bytes.size()),
                                         r.bytes.data(), r.readLength, read.data()) != 0;
    });
    if (!ok)
        throw Failure{exitFailed, "the transfer to " + deviceText(r.bytes[0] >> 1) + " failed (" +
                                      failedBecause(adapter) + ")"};
    if (!r.json && !read.empty())
        c.out << hexBytes(read) << '\n';
    return {{"command", "transfer"}, {"written", r.bytes}, {"read", read}};
}

struct CycleInfo {
    const char* name;
    // length is passed in as the count asked for and comes back as the count the adapter moved.
    CorvaneBool (Adapter::*read)(uint32_t, uint8_t*, uint32_t*);
    CorvaneBool (Adapter::*write)(uint32_t, const uint8_t*, uint32_t*);
};

const CycleInfo& cycleInfo(ParallelCycle cycle) {
    // Indexed by the ParallelCycle value, so the rows must stay in the enum's order: EppData,
    // EppAddr, Mem0, Mem1.
    static const CycleInfo table[] = {
        {"EPP data", &Adapter::Corvane_EppReadData, &Adapter::Corvane_EppWriteData},
        {"EPP address", &Adapter::Corvane_EppReadAddr, &Adapter::Corvane_EppWriteAddr},
        {"MEM address 0", &Adapter::Corvane_MemReadAddr0, &Adapter::Corvane_MemWriteAddr0},
        {"MEM address 1", &Adapter::Corvane_MemReadAddr1, &Adapter::Corvane_MemWriteAddr1},
    };
    return table[static_cast<int>(cycle)];
}

// One parallel-port call; the count that came back must be the count asked for.
std::vector<uint8_t> parallel(Adapter& adapter, uint32_t devIndex, ParallelCycle cycle, bool write,
                              std::vector<uint8_t> bytes, json& result) {
    const CycleInfo& info = cycleInfo(cycle);
    const uint32_t asked = static_cast<uint32_t>(bytes.size());
    uint32_t length = asked;
    const bool ok = write ? (adapter.*info.write)(devIndex, bytes.data(), &length) != 0
                          : (adapter.*info.read)(devIndex, bytes.data(), &length) != 0;
    const std::string what = std::string(write ? "writing " : "reading ") + info.name + " (" +
                             std::to_string(asked) + (asked == 1 ? " byte)" : " bytes)");
    if (!ok)
        throw Failure{exitFailed, what + " failed"};
    // A short or long count is a failure that still reports what happened. Example: asking 4 bytes
    // and getting 2 throws "reading EPP data (4 bytes) moved 2 bytes", with the 2 bytes received
    // in the details; std::min keeps the slice inside the buffer if more is claimed.
    if (length != asked) {
        json details = result;
        details["transferred"] = length;
        if (!write)
            details["data"] =
                std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min(length, asked));
        throw Failure{exitFailed, what + " moved " + std::to_string(length) + " bytes", details};
    }
    return bytes;
}

json runParallel(const Request& r, Adapter& adapter, Console& c) {
    json result{{"command", r.cycle == ParallelCycle::EppData || r.cycle == ParallelCycle::EppAddr
                                ? "epp"
                                : "mem"},
                {"cycle", cycleInfo(r.cycle).name},
                {"direction", r.parallelWrite ? "write" : "read"}};
    if (r.parallelWrite) {
        parallel(adapter, r.adapterIndex, r.cycle, true, r.bytes, result);
        // Equal to the bytes asked for, since parallel throws on any other count.
        result["transferred"] = r.bytes.size();
        return result;
    }
    const auto bytes = parallel(adapter, r.adapterIndex, r.cycle, false,
                                std::vector<uint8_t>(r.readLength), result);
    if (!r.json)
        c.out << hexBytes(bytes) << '\n';
    result["transferred"] = bytes.size();
    result["data"] = bytes;
    return result;
}

json runBoard(const Request& r, Adapter& adapter, Console& c) {
    // A nonzero memory address selects MEM address 1; zero selects MEM address 0.
    const ParallelCycle cycle = r.memAddress ? ParallelCycle::Mem1 : ParallelCycle::Mem0;
    json result{{"command", r.command == Command::Leds ? "leds" : "switches"},
                {"address", r.memAddress}};
    if (r.command == Command::Leds) {
        parallel(adapter, r.adapterIndex, cycle, true, {r.value}, result);
        result["leds"] = r.value;
        return result;
    }
    const uint8_t switches = parallel(adapter, r.adapterIndex, cycle, false, {0}, result)[0];
    // ON1 is bit 0, and a switch that is ON reads as a 0 bit.
    std::vector<int> on;
    // Bits are inverted and numbered from 1. Example: 0xFA has bits 0 and 2 clear, so this prints
    // "FA  ON: ON1 ON3"; 0xFF prints " none".
    for (int k = 0; k < 8; ++k)
        if (!((switches >> k) & 1))
            on.push_back(k + 1);
    if (!r.json) {
        c.out << hexByte(switches) << "  ON:";
        for (int k : on)
            c.out << " ON" << k;
        c.out << (on.empty() ? " none\n" : "\n");
    }
    result["switches"] = switches;
    result["on"] = on;
    return result;
}

} // namespace

// At most five attempts with a 4 ms pause between them and none after the last, so a failing
// transfer waits at most 16 ms. With no sleep function set, the attempts run back to back.
bool withBusyRetries(Console& console, const std::function<bool()>& transfer) {
    constexpr int attempts = 5;
    for (int i = 0; i < attempts; ++i) {
        if (transfer())
            return true;
        if (i + 1 < attempts && console.sleep)
            console.sleep(std::chrono::milliseconds(4));
    }
    return false;
}

json runBusCommand(const Request& r, Adapter& adapter, Console& c) {
    switch (r.command) {
    case Command::Scan:
        return runScan(r, adapter, c);
    case Command::Get:
    case Command::Set:
        return runGetSet(r, adapter, c);
    case Command::Transfer:
        return runTransfer(r, adapter, c);
    case Command::Parallel:
        return runParallel(r, adapter, c);
    // Every command not listed above goes to runBoard, which treats anything but Leds as reading
    // the switches.
    default:
        return runBoard(r, adapter, c);
    }
}

} // namespace parvex::cli
