// SPDX-License-Identifier: MIT
// The status page and its JSON form.
#include "StatusReport.h"

#include "ChipTypes.h"
#include "Numbers.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace corvanex::sim {

using parvex::toolbox::hexByte;

namespace {

// 3500 us gives "3.500", then "3.5 ms"; 5000 gives "5.000", "5.", then "5 ms". The '.' always
// stops the trimming, so 10000 becomes "10 ms" and 0 becomes "0 ms".
std::string milliseconds(uint32_t us) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%03u", us / 1000, us % 1000);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s + " ms";
}

// The largest whole unit: 1000000 gives "1 MHz", 1500000 and 400000 give "1500 kHz" and "400 kHz",
// 100001 gives "100001 Hz".
std::string clockText(uint32_t hz) {
    if (hz % 1000000 == 0)
        return std::to_string(hz / 1000000) + " MHz";
    if (hz % 1000 == 0)
        return std::to_string(hz / 1000) + " kHz";
    return std::to_string(hz) + " Hz";
}

} // namespace

// Only the last chip type gets a note. Its "; " is where printStatus breaks it over two lines, and
// printStatusJson reads an empty note as a standard chip.
std::string chipLayoutNote(int type) {
    if (type != chipTypeCount - 1)
        return {};
    return "no standard 24C4096 exists; the simulation gives it 256-byte pages, two address "
           "bytes and A18..A16 in the device address (50H..57H)";
}

// One phrase per pending fault, in a fixed order; 1 transfer reads "the next 1 transfer fails", 3
// read "the next 3 transfers fail". A nakByte of 0 means no byte fault.
std::vector<std::string> pendingFaults(const SimStatus& s) {
    std::vector<std::string> faults;
    if (s.failTransfers > 0)
        faults.push_back("the next " + std::to_string(s.failTransfers) + " transfer" +
                         (s.failTransfers == 1 ? "" : "s") + " fail" +
                         (s.failTransfers == 1 ? "s" : ""));
    if (s.failNextOpen)
        faults.push_back("the next open fails");
    if (s.shortCount)
        faults.push_back("the next EPP/MEM transfer moves at most " +
                         std::to_string(*s.shortCount) + " bytes");
    if (s.nakAddress)
        faults.push_back("device address " + hexByte(*s.nakAddress) + "H does not acknowledge");
    if (s.nakByte)
        faults.push_back("byte " + std::to_string(s.nakByte) + " of the next write is refused");
    return faults;
}

void printStatus(const SimStatus& s, const std::filesystem::path& stateDir, std::ostream& out) {
    const ChipType& chip = chipType(s.chipType);
    out << "State folder:  " << stateDir.string() << '\n';
    out << "Adapter:       " << (s.plugged ? "plugged in" : "pulled out") << '\n';
    out << "Devices:       " << s.deviceCount;
    // The range and this device's index are shown only when more than one adapter is plugged in.
    if (s.deviceCount > 1)
        out << " (0 to " << s.deviceCount - 1 << "), this is device " << s.device;
    out << '\n';
    out << "Chip:          " << chip.name << ", " << s.chipCapacity << " bytes, page "
        << chip.pageSize << " bytes (type " << s.chipType << ")\n";
    if (const std::string note = chipLayoutNote(s.chipType); !note.empty()) {
        // The two halves of the note go on two lines, indented to the column of the values.
        const size_t split = note.find("; ");
        out << "               Note: " << note.substr(0, split) << ";\n               "
            << note.substr(split + 2) << '\n';
    }
    out << "Write protect: " << (s.writeProtect ? "on (data written is ignored)" : "off") << '\n';
    out << "LEDs " << hexByte(s.leds) << "H:      ";
    // LEDs 7FH: bit 7 is 0, so LED1 shows (*) and LED2 to LED8 show ( ).
    for (int i = 0; i < 8; ++i) // LED1 is bit 7; a 0 bit lights it
        out << (i ? "  " : "") << "LED" << i + 1 << ((s.leds >> (7 - i)) & 1 ? " ( )" : " (*)");
    out << "\n               (*) lit, ( ) dark\n";
    out << "Switches " << hexByte(s.switches) << "H:  ";
    // Switches FEH: bit 0 is 0, so ON1 shows [x] and ON2 to ON8 show [ ].
    for (int i = 0; i < 8; ++i) // ON1 is bit 0; a 0 bit is ON
        out << (i ? "  " : "") << "ON" << i + 1 << ((s.switches >> i) & 1 ? " [ ]" : " [x]");
    out << "\n               [x] ON, [ ] OFF\n";
    out << "Wire timing:   ";
    // A clock of 0 means wire timing is off; the write cycle is still shown, as it applies once
    // timing is on.
    if (s.i2cClockHz == 0)
        out << "off (tWR " << milliseconds(s.writeCycleUs) << " when on)\n";
    else
        out << "I2C at " << clockText(s.i2cClockHz) << ", " << milliseconds(s.writeCycleUs)
            << " write cycle (tWR) after each page\n";
    const auto faults = pendingFaults(s);
    out << "Faults:        ";
    if (faults.empty())
        out << "none";
    for (size_t i = 0; i < faults.size(); ++i)
        out << (i ? "; " : "") << faults[i];
    out << '\n';
    out << "Trace:         " << (s.trace ? "on" : "off") << ", " << s.traced << " transaction"
        << (s.traced == 1 ? "" : "s") << " kept\n";
    out << "EPP address:   " << hexByte(s.eppAddress) << "H\n";
    out << "Plug events:   " << s.plugEvents << '\n';
}

void printStatusJson(const SimStatus& s, const std::filesystem::path& stateDir, std::ostream& out) {
    using nlohmann::json;
    const ChipType& chip = chipType(s.chipType);
    // An absent optional becomes JSON null, so scripts see every key whether or not the fault is
    // pending; nakByte, a plain number, gets null for 0 the same way.
    const auto optional = [](const auto& value) { return value ? json(*value) : json(nullptr); };
    json j = {
        {"stateFolder", stateDir.string()},
        {"device", s.device},
        {"devices", s.deviceCount},
        {"plugged", s.plugged},
        {"plugEvents", s.plugEvents},
        {"chip",
         {{"name", chip.name},
          {"type", s.chipType},
          {"capacity", s.chipCapacity},
          {"pageSize", chip.pageSize},
          {"addressBytes", chip.addressBytes},
          {"blockBits", chip.blockBits},
          {"standard", chipLayoutNote(s.chipType).empty()},
          {"writeProtect", s.writeProtect}}},
        {"leds", s.leds},
        {"switches", s.switches},
        {"eppAddress", s.eppAddress},
        {"timing", {{"i2cClockHz", s.i2cClockHz}, {"writeCycleUs", s.writeCycleUs}}},
        {"faults",
         {{"failTransfers", s.failTransfers},
          {"failNextOpen", s.failNextOpen},
          {"shortCount", optional(s.shortCount)},
          {"nakAddress", optional(s.nakAddress)},
          {"nakByte", s.nakByte ? json(s.nakByte) : json(nullptr)}}},
        {"trace", {{"on", s.trace}, {"transactions", s.traced}}},
    };
    // Indented by two spaces; bytes that are not valid UTF-8, as a state folder path may contain,
    // are replaced rather than making dump throw.
    out << j.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

} // namespace corvanex::sim
