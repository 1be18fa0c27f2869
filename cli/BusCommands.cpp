// SPDX-License-Identifier: MIT
// scan, get, set, transfer, epp, mem, leds and switches.
#include "BusCommands.h"

#include "Listing.h"
#include "Numbers.h"

#include <ostream>

namespace parvex::cli {

namespace {

using nlohmann::json;

std::string deviceText(uint8_t device) {
    return "device " + hexAddress(device);
}

json runScan(const Request& r, Adapter& adapter, Console& c) {
    // A write of the address byte alone, then a stop: every device acknowledges its address,
    // and an EEPROM neither moves its address counter nor starts a write cycle.
    std::vector<uint8_t> answered;
    for (uint8_t address = firstScanAddress; address <= lastScanAddress; ++address) {
        const uint8_t byte = static_cast<uint8_t>(address << 1);
        if (adapter.Corvane_StreamI2C(devIndex, 1, &byte, 0, nullptr))
            answered.push_back(address);
    }
    if (!r.json)
        c.out << formatScanGrid(answered);
    return {{"command", "scan"}, {"addresses", answered}};
}

json runGetSet(const Request& r, Adapter& adapter, Console& c) {
    const bool get = r.command == Command::Get;
    uint8_t value = r.value;
    const bool ok = withBusyRetries(c, [&] {
        return get ? adapter.Corvane_ReadI2C(devIndex, r.device, r.cell, &value) != 0
                   : adapter.Corvane_WriteI2C(devIndex, r.device, r.cell, r.value) != 0;
    });
    if (!ok)
        throw Failure{exitFailed, std::string(get ? "reading" : "writing") + " cell " +
                                      hexAddress(r.cell) + " of " + deviceText(r.device) +
                                      " failed (no acknowledge, or the adapter failed)"};
    if (get && !r.json)
        c.out << hexByte(value) << '\n';
    return {
        {"command", get ? "get" : "set"}, {"device", r.device}, {"cell", r.cell}, {"value", value}};
}

json runTransfer(const Request& r, Adapter& adapter, Console& c) {
    std::vector<uint8_t> read(r.readLength);
    const bool ok = withBusyRetries(c, [&] {
        return adapter.Corvane_StreamI2C(devIndex, static_cast<uint32_t>(r.bytes.size()),
                                         r.bytes.data(), r.readLength, read.data()) != 0;
    });
    if (!ok)
        throw Failure{exitFailed, "the transfer to " + deviceText(r.bytes[0] >> 1) +
                                      " failed (no acknowledge, or the adapter failed)"};
    if (!r.json && !read.empty())
        c.out << hexBytes(read) << '\n';
    return {{"command", "transfer"}, {"written", r.bytes}, {"read", read}};
}

struct CycleInfo {
    const char* name;
    CorvaneBool (Adapter::*read)(uint32_t, uint8_t*, uint32_t*);
    CorvaneBool (Adapter::*write)(uint32_t, const uint8_t*, uint32_t*);
};

const CycleInfo& cycleInfo(ParallelCycle cycle) {
    static const CycleInfo table[] = {
        {"EPP data", &Adapter::Corvane_EppReadData, &Adapter::Corvane_EppWriteData},
        {"EPP address", &Adapter::Corvane_EppReadAddr, &Adapter::Corvane_EppWriteAddr},
        {"MEM address 0", &Adapter::Corvane_MemReadAddr0, &Adapter::Corvane_MemWriteAddr0},
        {"MEM address 1", &Adapter::Corvane_MemReadAddr1, &Adapter::Corvane_MemWriteAddr1},
    };
    return table[static_cast<int>(cycle)];
}

// One parallel-port call; the count that came back must be the count asked for.
std::vector<uint8_t> parallel(Adapter& adapter, ParallelCycle cycle, bool write,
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
        parallel(adapter, r.cycle, true, r.bytes, result);
        result["transferred"] = r.bytes.size();
        return result;
    }
    const auto bytes =
        parallel(adapter, r.cycle, false, std::vector<uint8_t>(r.readLength), result);
    if (!r.json)
        c.out << hexBytes(bytes) << '\n';
    result["transferred"] = bytes.size();
    result["data"] = bytes;
    return result;
}

json runBoard(const Request& r, Adapter& adapter, Console& c) {
    const ParallelCycle cycle = r.memAddress ? ParallelCycle::Mem1 : ParallelCycle::Mem0;
    json result{{"command", r.command == Command::Leds ? "leds" : "switches"},
                {"address", r.memAddress}};
    if (r.command == Command::Leds) {
        parallel(adapter, cycle, true, {r.value}, result);
        result["leds"] = r.value;
        return result;
    }
    const uint8_t switches = parallel(adapter, cycle, false, {0}, result)[0];
    // ON1 is bit 0, and a switch that is ON reads as a 0 bit.
    std::vector<int> on;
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
    default:
        return runBoard(r, adapter, c);
    }
}

} // namespace parvex::cli
